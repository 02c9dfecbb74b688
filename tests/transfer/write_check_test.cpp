/*
 * Checks how a memory write judges its data before sending and how it reports progress. The
 * parameterised cases give raw bytes to WriteDoubt and look for the reasons in the question it
 * returns. The later tests go through the store button: load() puts the bytes in the shared
 * transfer state, Bt_StoreClick asks if there is doubt and hands over the first chunk, and each
 * sendDone() lets the next one go. A fake window and link record what was asked, shown and sent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "support/inline_ui_executor.h"
#include "support/transfer_fixture.h"
#include "transfer/memory_write.h"
#include "transfer/serial_event_dispatch.h"
#include "transfer/write_check.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;
using Progress = FakeWindow::Progress;

// The data bytes and checksum 40+00+7F+00+41 add up to 100h, whose low seven bits are 0, so the
// checksum holds. With 7E in kRolandBad the sum is FFh, which leaves 7Fh.
const Bytes kRoland = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
const Bytes kRolandBad = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7E, 0x00, 0x41, 0xF7};

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct DoubtCase {
  const char* name;
  Bytes data;
  std::vector<const char*> reasons;  // each must be named; none: no question
};

class WriteDoubtTest : public ::testing::TestWithParam<DoubtCase> {};

TEST_P(WriteDoubtTest, NamesEveryReason) {
  const DoubtCase& c = GetParam();
  const auto doubt = WriteDoubt(c.data.data(), c.data.size());
  if (c.reasons.empty()) {
    // The text is streamed only when the expectation fails, which is when doubt holds a value to
    // read.
    EXPECT_FALSE(doubt) << *doubt;
    return;
  }
  ASSERT_TRUE(doubt);
  // Each reason is searched for on its own, so neither their order nor an additional reason fails
  // a case.
  for (const char* reason : c.reasons) {
    EXPECT_NE(doubt->find(reason), std::string::npos) << *doubt;
  }
  EXPECT_NE(doubt->find("all the same?"), std::string::npos) << "it is a question";
}

INSTANTIATE_TEST_SUITE_P(
    Data, WriteDoubtTest,
    ::testing::Values(
        DoubtCase{"SoundBlocks", Join({kRoland, kRoland}), {}},
        DoubtCase{"UncheckedFormatIsNoDoubt", {0xF0, 0x42, 0x30, 0x01, 0xF7}, {}},
        DoubtCase{"NoF0AtTheStart", Join({{0x00}, kRoland}), {"does not begin with F0"}},
        DoubtCase{"NoF7", {0xF0, 0x42, 0x30, 0x01}, {"holds no F7"}},
        DoubtCase{"NeitherStartNorEnd", {0x01, 0x02}, {"does not begin with F0", "holds no F7"}},
        DoubtCase{"LastBlockCutShort", {0xF0, 0x43, 0x00, 0x01, 0xF7, 0xF0, 0x43, 0x00, 0x01, 0x02, 0x03},
                  {"Block 2 is cut short"}},
        DoubtCase{"BlockCutShortByTheNextF0", Join({{0xF0, 0x42, 0x30}, kRoland}),
                  {"Block 1 is cut short"}},
        DoubtCase{"SeveralBlocksCutShort", Join({{0xF0, 0x01}, kRoland, {0xF0, 0x02}, {0xF0, 0x03}}),
                  {"3 blocks are cut short (no F7 at their end), the first is block 1"}},
        DoubtCase{"OneWrongChecksum", Join({kRoland, kRolandBad}),
                  {"Block 2 has a wrong checksum"}},
        DoubtCase{"SeveralWrongChecksums", Join({kRolandBad, kRoland, kRolandBad}),
                  {"2 blocks have a wrong checksum, the first is block 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The base is built first and ui before dispatch, so the references dispatch receives are to
// finished objects; keep that order.
struct WriteFixture : TransferFixture {
  InlineUiExecutor ui;
  SerialEventDispatch dispatch{ctx, ui};
  WriteFixture() { openPort(); }
  // Copies over the buffer's existing elements without resizing it, so data must fit in
  // DataBuffer.
  void load(const Bytes& data) {
    std::copy(data.begin(), data.end(), state.DataBuffer.begin());
    state.DataLength = static_cast<int32_t>(data.size());
    state.Progress = state.DataLength;
    state.SendMode = true;
    // What the load leaves enabled.
    window.setCommandControlsEnabled(false);
    // These two come after the call that disables the command controls; the other way round they
    // would be switched off again.
    window.setEnabled(Control::Bt_Load, true);
    window.setEnabled(Control::Bt_Store, true);
  }
  void sendDone() {
    // The link must be free before the event goes out: handling SendDone may hand over the next
    // chunk, which a link with a pending write refuses.
    link.completeSend();
    dispatch.OnSerialEvent(link, ToCode(SerialEvent::SendDone));
  }
  int questions() const {
    int n = 0;
    for (const std::string& e : window.effects) n += e.rfind("ask: ", 0) == 0;
    return n;
  }
};

TEST(WriteQuestion, NoSendsNothingAndKeepsTheDataLoaded) {
  WriteFixture f;
  const Bytes data = Join({kRoland, kRolandBad});
  f.setMultiBlock(true);
  f.load(data);
  const std::vector<bool> controls = f.window.commandControlsEnabled();
  // Taken after load(), whose control changes are effects too; from here the question must be the
  // only one.
  const std::size_t mark = f.window.effects.size();
  f.window.yesNoAnswers.push_back(false);
  Bt_StoreClick(f.ctx, f.window);
  ASSERT_EQ(f.window.effectsSince(mark).size(), 1u);
  EXPECT_EQ(f.window.effectsSince(mark)[0].rfind("ask: ", 0), 0u);
  EXPECT_TRUE(f.link.blocks.empty());
  EXPECT_EQ(f.state.DataLength, static_cast<int32_t>(data.size()));
  EXPECT_TRUE(f.state.SendMode);
  EXPECT_FALSE(f.state.Write.running);
  EXPECT_EQ(f.window.commandControlsEnabled(), controls);
  // Asked again, Yes writes it all.
  f.window.yesNoAnswers.push_back(true);
  Bt_StoreClick(f.ctx, f.window);
  while (f.state.Write.running) f.sendDone();
  EXPECT_EQ(f.link.allBytes(), data);
}

TEST(WriteQuestion, SoundDataIsWrittenWithoutAQuestion) {
  WriteFixture f;
  f.load(kRoland);
  Bt_StoreClick(f.ctx, f.window);
  EXPECT_EQ(f.questions(), 0);
  // Eleven bytes fit in one chunk, so the click alone hands over everything.
  EXPECT_EQ(f.link.allBytes(), kRoland);
}

// In single-block mode only the first block goes out, so only it is judged.
TEST(WriteQuestion, SingleBlockModeJudgesOnlyWhatItSends) {
  // With multi off the sound first block goes out and the queued No is not used; with multi on
  // block 2 raises the question and the No keeps the link empty.
  for (bool multi : {false, true}) {
    WriteFixture f;
    f.setMultiBlock(multi);
    f.load(Join({kRoland, kRolandBad}));
    f.window.yesNoAnswers.push_back(false);
    Bt_StoreClick(f.ctx, f.window);
    EXPECT_EQ(f.questions(), multi ? 1 : 0) << "multi " << multi;
    EXPECT_EQ(f.link.blocks.empty(), multi) << "multi " << multi;
  }
}

TEST(WriteProgress, FillsWithTheShareHandedOverThenEmptiesAtTheFinish) {
  WriteFixture f;
  f.setMultiBlock(true);
  Bytes data(300, 0x11);
  data.front() = 0xF0;
  data.back() = 0xF7;
  f.load(data);
  Bt_StoreClick(f.ctx, f.window);
  while (f.state.Write.running) f.sendDone();
  // 300 bytes leave as 128, 128 and 44, each counted when handed over, not when its SendDone
  // arrives.
  EXPECT_EQ(f.window.progressCalls,
            (std::vector<Progress>{{128, 300}, {256, 300}, {300, 300}, {0, 0}}));
}

TEST(WriteProgress, SingleBlockModeCountsOnlyTheFirstBlock) {
  WriteFixture f;
  Bytes block(150, 0x11);
  block.front() = 0xF0;
  block.back() = 0xF7;
  f.load(Join({block, block}));
  Bt_StoreClick(f.ctx, f.window);
  while (f.state.Write.running) f.sendDone();
  // The total is 150, not the 300 loaded: chunks of 128 and 22 fill the bar, and the second block
  // appears only in the closing log line.
  EXPECT_EQ(f.window.progressCalls, (std::vector<Progress>{{128, 150}, {150, 150}, {0, 0}}));
  EXPECT_EQ(f.window.log.back(),
            " 150 bytes after the first block were not sent (tick multi blocks to send all) ");
}

}  // namespace

}  // namespace telvano
