// The pause after each block and the test text, kept in preferences.ini
// between runs.
#include "commands/window_preferences.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "commands/option_controls.h"
#include "support/inline_ui_executor.h"
#include "support/temp_folder.h"
#include "support/transfer_fixture.h"
#include "transfer/reset_transfer.h"
#include "transfer/serial_event_dispatch.h"

namespace telvano {

namespace {

// A window and engine, with the preferences file in a folder of the test's
// own, read as at start-up.
struct PreferencesFixture : TransferFixture {
  // Members are initialised in the order they are declared, so the folder must stay above the
  // settings, which take their path from it.
  TempCurrentFolder folder{"telvano-prefs"};
  SettingsFile settings{(folder.path() / "config").string()};
  // Made only in the constructor body, because the settings have to be read before the preferences
  // file is built from them.
  std::optional<PreferencesFile> file;
  InlineUiExecutor ui;
  SerialEventDispatch dispatch{ctx, ui};

  PreferencesFixture() {
    settings.read();
    file.emplace(settings);
    // Each pause of the test lets its block leave.
    window.onPause = [this](int ms) {
      // The link's clock moves on by the length of the pause, then a pending block is completed
      // and reported as SendDone. Code that pauses until its block has left therefore gets on
      // without a real port.
      link.nowMs += ms;
      if (link.writePending) {
        link.completeSend();
        dispatch.OnSerialEvent(link, ToCode(SerialEvent::SendDone));
      }
    };
  }
  // Replaces the whole file. The temporary stream is closed at the end of its statement, so the
  // lines are on disk before a restore reads them. The tests call this after the PreferencesFile
  // was made, so values have to be read from disk when they are asked for.
  void store(const std::string& lines) {
    std::filesystem::create_directories(folder.path() / "config");
    std::ofstream(file->path()) << lines;
  }
};

TEST(WindowPreferences, StartUpTakesThePauseIntoTheOptionsAndShowsBoth) {
  struct Case {
    const char* stored;
    int pause;
  };
  // The pause is held within 0 to 5000: 12000 becomes 5000 and -4 becomes 0. Text that is no
  // number and a missing line both give 0.
  const Case cases[] = {{"pause-after-block-ms=60\n", 60},
                        {"pause-after-block-ms=12000\n", 5000},
                        {"pause-after-block-ms=-4\n", 0},
                        {"pause-after-block-ms=sixty\n", 0},
                        {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    PreferencesFixture f;
    f.options.pauseAfterBlockMs = 77;  // whatever was there is replaced
    f.store(std::string(c.stored) + "test-text=F0 43 20 09 F7\n");
    RestoreWindowPreferences(*f.file, f.window, f.options);
    EXPECT_EQ(f.options.pauseAfterBlockMs, c.pause);
    // The whole list is compared, so the restore may touch nothing but these two controls, the
    // pause first.
    EXPECT_EQ(f.window.effects,
              (std::vector<std::string>{"value SpinEdit_Pause=" + std::to_string(c.pause),
                                        "text Edit_Data=F0 43 20 09 F7"}));
  }
}

TEST(WindowPreferences, NoStoredTextLeavesTheFieldAlone) {
  PreferencesFixture f;
  // Put straight into the map, so it leaves no entry among the effects checked below.
  f.window.texts[Control::Edit_Data] = "typed";
  RestoreWindowPreferences(*f.file, f.window, f.options);
  EXPECT_EQ(f.window.effects, (std::vector<std::string>{"value SpinEdit_Pause=0"}));
  EXPECT_EQ(f.window.texts[Control::Edit_Data], "typed");
}

TEST(WindowPreferences, TheNumberBoxSetsTheOptionWithinItsRangeAndIsStored) {
  PreferencesFixture f;
  f.window.choicesOffLimits = false;  // the box's own handler reads it
  // Each pair is the figure shown in the box and the option expected from it, so 7000 gives 5000
  // and -1 gives 0.
  const std::pair<int, int> values[] = {{60, 60}, {0, 0}, {5000, 5000}, {7000, 5000}, {-1, 0}};
  for (const auto& [shown, option] : values) {
    f.window.values[Control::SpinEdit_Pause] = shown;
    SpinEdit_PauseChange(f.window, f.options);
    EXPECT_EQ(f.options.pauseAfterBlockMs, option) << shown;
    StorePauseAfterBlock(*f.file, f.options);
    // The file gets the option and not the figure shown: with 7000 in the box it holds 5000.
    EXPECT_EQ(f.file->value(kPauseAfterBlockKey), std::to_string(option));
  }
}

// One press of the send button. The flag kept says whether the typed text replaces the one stored
// before.
struct SendCase {
  const char* name;
  std::string text;
  bool portOpen;
  bool dumpArmed;
  bool engineBusy;  // the engine refuses the block
  bool kept;
};

class SendTestKeepsTextTest : public ::testing::TestWithParam<SendCase> {};

TEST_P(SendTestKeepsTextTest, OnlyWhatWentOutIsKept) {
  const SendCase& c = GetParam();
  PreferencesFixture f;
  if (c.portOpen) f.openPort();
  f.state.DumpArmed = c.dumpArmed;
  f.link.writePending = c.engineBusy;
  // A known earlier text tells "left alone" apart from "stored empty", which the case of the empty
  // field needs.
  ASSERT_TRUE(f.file->setValue(kTestTextKey, "earlier").ok());
  f.window.texts[Control::Edit_Data] = c.text;
  SendTestKeepingText(f.ctx, f.window, &*f.file);
  EXPECT_EQ(f.file->value(kTestTextKey), c.kept ? c.text : "earlier");
}

// While a dump is awaited a SysEx request still goes out and is kept, but plain text does not. The
// spaces around " hello " must be stored too.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendTestKeepsTextTest,
    ::testing::Values(
        SendCase{"Request", "F0 43 20 09 F7", true, false, false, true},
        SendCase{"RequestWhileADumpIsAwaited", "F0 43 20 09 F7", true, true, false, true},
        SendCase{"PlainText", " hello ", true, false, false, true},
        // The chord went out: the empty field is what was sent.
        SendCase{"ChordOfTheEmptyField", "", true, false, false, true},
        SendCase{"RefusedSysEx", "F0 43 F8 F7", true, false, false, false},
        SendCase{"TextWhileADumpIsAwaited", "hello", true, true, false, false},
        SendCase{"PortClosed", "F0 43 20 09 F7", false, false, false, false},
        SendCase{"EngineBusy", "hello", true, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPreferences, TheResetEmptiesTheFieldButTheLastSentTextComesBack) {
  PreferencesFixture f;
  f.openPort();
  f.window.texts[Control::Edit_Data] = "F0 41 10 42 11 40 00 00 00 00 10 ?? F7";
  SendTestKeepingText(f.ctx, f.window, &*f.file);
  // The reset empties the field only; the stored text has to survive it.
  ResetTransfer(f.ctx, ResetVariant::Save);
  EXPECT_EQ(f.window.texts[Control::Edit_Data], "");

  FakeWindow next;  // the next run
  TransferOptions options;
  // Window and options are both new, so the text can come only from the file.
  RestoreWindowPreferences(*f.file, next, options);
  EXPECT_EQ(next.texts[Control::Edit_Data], "F0 41 10 42 11 40 00 00 00 00 10 ?? F7");
}

}  // namespace

}  // namespace telvano
