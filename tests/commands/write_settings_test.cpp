// The window's settings of a write beside "pause after each block": the
// pace dialog, "verify after write", and what preferences.ini keeps of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "commands/option_controls.h"
#include "commands/window_handlers.h"
#include "commands/window_preferences.h"
#include "files/settings_file.h"
#include "support/sysex_dumps.h"
#include "support/temp_folder.h"
#include "support/write_fixture.h"

namespace telvano {

namespace {

using Pace = WindowOps::PaceChoice;

// The lines of a preferences file and what a start-up must make of them: the two pace figures and
// the tick.
struct PreferencesCase {
  const char* stored;
  int chunkBytes;
  int chunkDelayMs;
  bool verify;
};

TEST(WriteSettings, StartUpTakesThePaceAndTheVerifyTickFromThePreferences) {
  // Chunk bytes are held to at least 1 and the delay to at most 1000 ms, so 0 and 5000 become 1
  // and 1000. The 7 counts as ticked. A word in place of a number, or no line at all, gives the
  // defaults of 128 bytes, 0 ms and no tick.
  const PreferencesCase cases[] = {
      {"chunk-bytes=16\nchunk-delay-ms=80\nverify-after-write=1\n", 16, 80, true},
      {"chunk-bytes=0\nchunk-delay-ms=5000\nverify-after-write=7\n", 1, 1000, true},
      {"chunk-bytes=sixteen\n", 128, 0, false},
      {"", 128, 0, false},
  };
  for (const PreferencesCase& c : cases) {
    SCOPED_TRACE(c.stored);
    TempCurrentFolder folder{"telvano-write-settings"};
    SettingsFile settings{(folder.path() / "config").string()};
    settings.read();
    // Built before the file is written below, so the restore must read the values from disk and
    // not from anything taken here.
    PreferencesFile file(settings);
    std::filesystem::create_directories(folder.path() / "config");
    std::ofstream(file.path()) << c.stored;
    FakeWindow window;
    TransferOptions options;
    RestoreWindowPreferences(file, window, options);
    EXPECT_EQ(options.chunkBytes, c.chunkBytes);
    EXPECT_EQ(options.chunkDelayMs, c.chunkDelayMs);
    EXPECT_EQ(window.isChecked(Control::CheckBox3), c.verify);
  }
}

// The result of Bt_PaceClick says whether the options changed, not whether the dialog was
// confirmed. No queued answer stands for a cancelled dialog.
TEST(WriteSettings, ThePaceDialogSetsTheOptionsWithinTheirRanges) {
  FakeWindow window;
  TransferOptions options;
  // Cancelled: nothing changes.
  EXPECT_FALSE(Bt_PaceClick(window, options));
  EXPECT_EQ(options.chunkBytes, 128);
  window.paceAnswers = {Pace{16, 70}};
  EXPECT_TRUE(Bt_PaceClick(window, options));
  EXPECT_EQ(options.chunkBytes, 16);
  EXPECT_EQ(options.chunkDelayMs, 70);
  // The dialog opens on the figures in force; out of range they are held.
  window.paceAnswers = {Pace{500, -1}};
  EXPECT_TRUE(Bt_PaceClick(window, options));
  // 500 is held to 128 and -1 to 0. Both differ from the 16 and 70 in force, so this still counts
  // as a change.
  EXPECT_EQ(options.chunkBytes, 128);
  EXPECT_EQ(options.chunkDelayMs, 0);
  window.paceAnswers = {Pace{128, 0}};
  EXPECT_FALSE(Bt_PaceClick(window, options)) << "the same figures are no change";
  // Each entry shows the figures in force before that click: the defaults for the cancelled and
  // the first confirmed dialog, then 16 and 70, then the held 128 and 0.
  EXPECT_EQ(window.effectsMatching({"pace-dialog"}),
            (std::vector<std::string>{"pace-dialog 128 0", "pace-dialog 128 0",
                                      "pace-dialog 16 70", "pace-dialog 128 0"}));
}

// Stores the settings, restores them into a new window and new options, then stores them again and
// looks at the file's time.
TEST(WriteSettings, StoredOnlyWhenChanged) {
  TempCurrentFolder folder{"telvano-write-settings"};
  SettingsFile settings{(folder.path() / "config").string()};
  settings.read();
  PreferencesFile file(settings);
  std::filesystem::create_directories(folder.path() / "config");
  TransferOptions options;
  options.chunkBytes = 16;
  options.chunkDelayMs = 80;
  options.verifyAfterWrite = true;
  ASSERT_TRUE(StoreWritePace(file, options).ok());
  ASSERT_TRUE(StoreVerifyAfterWrite(file, options).ok());
  // Taken after both stores, as each of them may write the file.
  const auto stamp = std::filesystem::last_write_time(file.path());
  FakeWindow window;
  TransferOptions back;
  RestoreWindowPreferences(file, window, back);
  EXPECT_EQ(back.chunkBytes, 16);
  EXPECT_EQ(back.chunkDelayMs, 80);
  // The tick is looked for in the window's check box, while the pace is looked for in the options.
  EXPECT_TRUE(window.isChecked(Control::CheckBox3));
  // Storing what the file holds writes nothing.
  ASSERT_TRUE(StoreWritePace(file, options).ok());
  ASSERT_TRUE(StoreVerifyAfterWrite(file, options).ok());
  // An unchanged time stands for no write, even though both store calls reported success.
  EXPECT_EQ(std::filesystem::last_write_time(file.path()), stamp);
}

// "Write to memory" with "verify after write" ticked takes the request from
// the text box; without a SysEx request there, nothing is written.
TEST(WriteSettings, VerifyAfterWriteAsksWithTheTypedRequestOrWritesNothing) {
  struct Case {
    const char* typed;
    bool writes;
  };
  // Only a complete message counts as a request: "F0 43 20" starts like one but lacks the closing
  // F7.
  for (const Case& c : {Case{"F0 43 20 09 F7", true}, Case{"", false}, Case{"hello", false},
                        Case{"F0 43 20", false}}) {
    SCOPED_TRACE(c.typed);
    WriteFixture f;
    // The file holds two blocks of 20 bytes, which make up the length of 40 checked at the end.
    f.setMultiBlock(true);
    f.options.verifyAfterWrite = true;
    f.load(DumpOfBlocks({20, 20}));
    f.window.texts[Control::Edit_Data] = c.typed;
    Bt_StoreClick(f.ctx, f.window);
    // Either sign counts as a write: one still running, or a block already handed to the link.
    EXPECT_EQ(f.state.Write.running || !f.link.blocks.empty(), c.writes);
    EXPECT_EQ(f.state.Verify.running(), c.writes);
    if (c.writes) {
      // The verify keeps the request as bytes, parsed from the typed hex text.
      EXPECT_EQ(f.state.Verify.request, (std::vector<uint8_t>{0xF0, 0x43, 0x20, 0x09, 0xF7}));
    } else {
      EXPECT_EQ(f.window.log.back(), kVerifyNeedsRequest);
      EXPECT_EQ(f.state.DataLength, 40) << "the file stays loaded";
    }
  }
}

}  // namespace

}  // namespace telvano
