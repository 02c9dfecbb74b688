// The window's choice of synthesizer: what choosing one sets, and "Memory
// dump" asking the chosen one for its dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/synth_choice_controls.h"
#include "support/transfer_fixture.h"
#include "synths/synth_table_text.h"
#include "transfer/dump_capture.h"
#include "transfer/timer_tick.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;

// Three kinds of instrument: one asked on a channel with a pace of its own,
// one whose dump is started on its panel, one that answers in two blocks.
constexpr const char* kTable = R"(
[asked]
maker = Maker
model = A1
holds = bank
request = F0 43 2n 04 F7
blocks = 1
bytes = 8
header = F0 43 0n 04
pause-ms = 80
chunk-bytes = 16
chunk-delay-ms = 70
source = test

[panel]
maker = Maker
model = P2
holds = bank
request = none
panel = hold STORE and press MIDI
blocks = 1
bytes = 8
header = F0 41
source = test

[twoblocks]
maker = Maker
model = T3
holds = patches
request = F0 3E 13 dd 00 40 00 F7
blocks = 2
bytes = 10
header = F0 3E
source = test
)";

// Turns the text above into a table through the real parser, so a mistake in the text shows as a
// parse problem. The check is EXPECT because ASSERT cannot be used in a function that returns a
// value; after a failure the entries that did parse are still added.
SynthTable MakeTable() {
  const SynthTableText parsed = ParseSynthTable(kTable, "test table");
  EXPECT_TRUE(parsed.problems.empty()) << ::testing::PrintToString(parsed.problems);
  SynthTable table;
  for (const SynthEntry& entry : parsed.entries) table.add(entry);
  return table;
}

// The member initialisers run before the constructor body, so the table is filled and the fixture
// built by the time FillSynthChoice puts the list into the window. Tests then go through choose(),
// which drives the real change handler with the same table.
class SynthChoiceTest : public ::testing::Test {
 protected:
  SynthChoiceTest() { FillSynthChoice(f.window, table); }

  // As the user picks an item: the handler reads its own control.
  SynthChosen choose(const std::string& key) {
    const auto& items = f.window.choiceLists[Control::ComboBox2];
    // Stays -1 when the key is not in the list. The check below then fails with the key's name,
    // but the handler still runs with that index.
    int index = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].text == key) index = static_cast<int>(i);
    }
    EXPECT_GE(index, 0) << key;
    f.window.indexes[Control::ComboBox2] = index;
    // The flag is lowered for the handler call alone and raised again before returning, so the
    // code a test runs afterwards meets the window with its choices off limits.
    f.window.choicesOffLimits = false;
    const SynthChosen chosen = ComboBox2Change(f.window, f.options, table);
    f.window.choicesOffLimits = true;
    return chosen;
  }

  SynthTable table = MakeTable();
  TransferFixture f;
};

TEST_F(SynthChoiceTest, TheListStartsWithAnyChosenThenEveryKeyWithATip) {
  const auto& items = f.window.choiceLists[Control::ComboBox2];
  std::vector<std::string> texts;
  for (const auto& item : items) texts.push_back(item.text);
  // "any" takes index 0, so the table's entries start at 1: items[1] is "asked", items[2] "panel"
  // and items[3] "twoblocks".
  EXPECT_EQ(texts, (std::vector<std::string>{"any", "asked", "panel", "twoblocks"}));
  EXPECT_EQ(f.window.indexes[Control::ComboBox2], 0);
  EXPECT_NE(items[1].tip.find("Maker A1 bank"), std::string::npos) << items[1].tip;
  EXPECT_NE(items[2].tip.find("hold STORE and press MIDI"), std::string::npos) << items[2].tip;
  // The request of this entry holds the placeholder dd, and the tip has to mention it.
  EXPECT_NE(items[3].tip.find("device number"), std::string::npos) << items[3].tip;
}

// One row of the test below: the key to choose, then what the field, the options and the tick box
// must hold afterwards. Placeholders are filled with zero, so "F0 43 2n 04 F7" is expected as "F0
// 43 20 04 F7", and dd becomes 00.
struct ChoiceCase {
  const char* key;
  std::string editData;
  int pause, chunkBytes, chunkDelay, expectedBlocks;
  bool multiTicked;
};

TEST_F(SynthChoiceTest, ChoosingSetsTheRequestThePaceAndTheExpectedBlocks) {
  const ChoiceCase cases[] = {
      {"asked", "F0 43 20 04 F7", 80, 16, 70, 1, false},
      // Nothing to send: the field is emptied, the tool's own chunks stand.
      {"panel", "", 0, kMaxWriteChunkBytes, 0, 1, false},
      {"twoblocks", "F0 3E 13 00 00 40 00 F7", 0, kMaxWriteChunkBytes, 0, 2, true},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.key);
    // Each row starts from fresh options, so no figure can be left over from the row before. The 5
    // must differ from the chunk size expected in each row, since chunkPaceChanged has to come out
    // true even for entries that name no chunk pace.
    f.options = TransferOptions{};
    f.options.chunkBytes = 5;  // the user's own figures, replaced
    f.window.effects.clear();
    // Starts unticked, so the tick expected for "twoblocks" can only come from the choice.
    f.window.checked[Control::CheckBox2] = false;
    const SynthChosen chosen = choose(c.key);
    // ASSERT, because the next line reads through the pointer.
    ASSERT_NE(chosen.entry, nullptr);
    EXPECT_EQ(chosen.entry->key, c.key);
    EXPECT_TRUE(chosen.chunkPaceChanged);
    EXPECT_EQ(f.window.texts[Control::Edit_Data], c.editData);
    EXPECT_EQ(f.window.values[Control::SpinEdit_Pause], c.pause);
    EXPECT_EQ(f.options.pauseAfterBlockMs, c.pause);
    EXPECT_EQ(f.options.chunkBytes, c.chunkBytes);
    EXPECT_EQ(f.options.chunkDelayMs, c.chunkDelay);
    EXPECT_EQ(f.options.expectedDumpBlocks, c.expectedBlocks);
    EXPECT_EQ(f.options.multiBlocks, c.multiTicked);
    EXPECT_EQ(f.window.checked[Control::CheckBox2], c.multiTicked);
    // The log says what was set.
    ASSERT_GE(f.window.log.size(), 2u);
    // The pace is the last line logged. It is read from the end because the loop does not empty
    // the log between rows. For "asked" it reads 80 ms after each block, chunks of up to 16 bytes,
    // 70 ms after each.
    const std::string pace = f.window.log.back();
    EXPECT_EQ(pace, " Write pace: " + std::to_string(c.pause) + " ms after each block, chunks of up to " +
                        std::to_string(c.chunkBytes) + " bytes, " + std::to_string(c.chunkDelay) +
                        " ms after each ");
  }
}

TEST_F(SynthChoiceTest, BackToAnyForgetsTheBlocksAndKeepsWhatTheUserHas) {
  choose("twoblocks");
  f.window.texts[Control::Edit_Data] = "F0 3E 13 05 00 40 00 F7";  // edited: another device
  // Taken after the first choice, so only effects of going back to "any" are counted; there must
  // be none.
  const std::size_t effects = f.window.effects.size();
  const SynthChosen chosen = choose("any");
  EXPECT_EQ(chosen.entry, nullptr);
  EXPECT_FALSE(chosen.chunkPaceChanged);
  // Falls from 2 to 0, while multiBlocks, also set by "twoblocks", stays on.
  EXPECT_EQ(f.options.expectedDumpBlocks, 0);
  EXPECT_TRUE(f.options.multiBlocks);
  EXPECT_EQ(f.window.texts[Control::Edit_Data], "F0 3E 13 05 00 40 00 F7");
  EXPECT_EQ(f.window.effectsSince(effects), std::vector<std::string>{});
}

TEST_F(SynthChoiceTest, TheSameFiguresAgainAreNoChangeOfPace) {
  choose("asked");
  // The options are not reset in between, so they already hold 16 bytes and 70 ms when the second
  // choice is made.
  EXPECT_FALSE(choose("asked").chunkPaceChanged);
}

// The request in the field goes out once the capture is armed; the answer's
// blocks end the dump after a short quiet, not two seconds.
TEST_F(SynthChoiceTest, MemoryDumpArmsThenSendsTheFieldsRequestAndEndsSoonAfterTheBlocks) {
  // The port has to be open before arming: with it closed ArmDumpOf returns false and nothing is
  // armed.
  f.openPort();
  const SynthEntry& entry = *choose("twoblocks").entry;
  // Differs from the entry's own request in the device byte, 05 instead of 00, so the bytes on the
  // link show which of the two was sent.
  f.window.texts[Control::Edit_Data] = "F0 3E 13 05 00 40 00 F7";  // device 6, typed over
  ASSERT_TRUE(ArmDumpOf(f.ctx, f.window, entry));
  EXPECT_TRUE(f.state.DumpArmed);
  EXPECT_EQ(f.link.allBytes(), (Bytes{0xF0, 0x3E, 0x13, 0x05, 0x00, 0x40, 0x00, 0xF7}));
  EXPECT_EQ(f.state.ExpectedBlocks, 2);

  // Two blocks of 4 and 6 bytes, which match the entry's blocks = 2 and bytes = 10.
  const Bytes answer{0xF0, 0x3E, 0x01, 0xF7, 0xF0, 0x3E, 0x02, 0x03, 0x04, 0xF7};
  HandleIncomingBytes(f.ctx, answer.data(), static_cast<int>(answer.size()));
  int ticks = 0;
  // The cap of 40 ticks makes a dump that never ends fail the test instead of hanging it.
  while (!f.state.TransferDone && ticks < 40) {
    TimerTick(f.ctx);
    ++ticks;
  }
  EXPECT_TRUE(f.state.TransferDone);
  EXPECT_LE(ticks, kQuietAfterExpectedTicks + 1) << "ended by the expected blocks, not by 2 s";
  ASSERT_EQ(f.window.dumpEnds.size(), 1u);
  EXPECT_EQ(f.window.dumpEnds[0].data, answer);
}

TEST_F(SynthChoiceTest, MemoryDumpOfAPanelInstrumentSendsNothingAndSaysHowToStartIt) {
  f.openPort();
  const SynthEntry& entry = *choose("panel").entry;
  ASSERT_TRUE(ArmDumpOf(f.ctx, f.window, entry));
  EXPECT_TRUE(f.state.DumpArmed);
  // Armed all the same: the capture waits for the dump the user starts on the panel.
  EXPECT_TRUE(f.link.blocks.empty());
  EXPECT_EQ(f.window.log.back(),
            " The Maker P2 takes no request: start the dump on the instrument "
            "(hold STORE and press MIDI) ");
}

TEST_F(SynthChoiceTest, MemoryDumpWithNoSysExInTheFieldArmsButSendsNothing) {
  f.openPort();
  const SynthEntry& entry = *choose("asked").entry;
  for (const char* text : {"", "hello"}) {
    SCOPED_TRACE(text);
    // The first pass leaves the dump armed, so it is disarmed before the second text is tried.
    f.state.DumpArmed = false;
    f.window.texts[Control::Edit_Data] = text;
    ASSERT_TRUE(ArmDumpOf(f.ctx, f.window, entry));
    EXPECT_TRUE(f.link.blocks.empty()) << "no chord, no text in place of the request";
    EXPECT_EQ(f.window.log.back(), kNoRequestInTextBox);
  }
}

TEST_F(SynthChoiceTest, MemoryDumpWithThePortClosedSendsNothing) {
  // Choosing works without an open port; only arming needs one.
  const SynthEntry& entry = *choose("asked").entry;
  EXPECT_FALSE(ArmDumpOf(f.ctx, f.window, entry));
  EXPECT_FALSE(f.state.DumpArmed);
  EXPECT_TRUE(f.link.blocks.empty());
}

}  // namespace

}  // namespace telvano
