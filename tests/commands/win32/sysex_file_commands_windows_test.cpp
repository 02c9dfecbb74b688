// "SysEx file save" and "SysEx file open" on Windows: device names are
// refused before any question and never opened, a folder is refused as on
// Linux, and a file with a non-ASCII name saves and loads back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "commands/sysex_file_commands.h"
#include "files/utf8_path.h"
#include "commands/command_fixture.h"

namespace telvano {

namespace files_test {
namespace {

// Drives the save and open handlers with queued dialog answers, then checks the window's recorded
// effects, the bytes on disk and the held data. A refused save must leave the held dump as it was,
// while a successful one empties the buffer, so the round trip can load the same file back into
// it.
class WindowsSysExFiles : public CommandFixture {
 protected:
  void SetUp() override { enableAsAfterDump(); }
};

TEST_F(WindowsSysExFiles, SaveRefusesDevicesAndFoldersAndKeepsTheDump) {
  std::filesystem::create_directory(dir.path() / "folder.syx");
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {"COM3", "Not a regular file"},
      {"\\\\.\\COM10", "Not a regular file"},
      {dir / "nul.syx", "Not a regular file"},
      {dir / "folder.syx", std::strerror(EISDIR)},
  };
  const Bytes bytes = Pattern(300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    holdData(bytes);
    window.effects.clear();
    window.saveAnswers.push_back(c.path);
    // This yes waits for a question that must not come: the effects below hold none. It is cleared
    // after each case so that no answer is left for the next one.
    window.yesNoAnswers.push_back(true);

    Button1Click(ctx, window);

    EXPECT_EQ(window.effects,
              (std::vector<std::string>{"save-dialog",
                                        "log:  File " + c.path + " could not be saved: " + c.reason + " ",
                                        "beep"}));
    EXPECT_EQ(heldData(), bytes);
    window.yesNoAnswers.clear();
  }
  // The nul.syx case must not have left a file of that name beside the folder.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"folder.syx"});
}

TEST_F(WindowsSysExFiles, ANonAsciiNameSavesAndLoadsBackWhole) {
  const Bytes bytes = AllByteValues();
  holdData(bytes);
  // The literal is split because a hex escape takes every hex digit that follows, and the b of
  // "bung" would be read as part of \x9C.
  const std::string path = Utf8Text(dir.path() / Utf8Path("\xC3\x9C" "bung-\xE9\x9F\xB3.syx"));
  window.saveAnswers.push_back(path);
  Button1Click(ctx, window);
  ASSERT_EQ(ReadBytes(path), bytes);
  EXPECT_EQ(state.DataLength, 0);

  state.PortOpen = true;
  window.openAnswers.push_back(path);
  Bt_LoadClick(ctx, window);
  EXPECT_EQ(heldData(), bytes);
  // L: 512 is the 256 values counted up and then down again by AllByteValues.
  EXPECT_NE(std::find(window.effects.begin(), window.effects.end(),
                      "log:  File " + path + " has been read. ( L: 512 ) "),
            window.effects.end());
}

TEST_F(WindowsSysExFiles, LoadRefusesADeviceWithoutOpeningIt) {
  state.PortOpen = true;
  window.openAnswers.push_back("COM1");
  Bt_LoadClick(ctx, window);
  EXPECT_NE(std::find(window.effects.begin(), window.effects.end(),
                      "log:  File COM1 could not be opened: Not a regular file "),
            window.effects.end());
  EXPECT_EQ(state.DataLength, 0);
}

}  // namespace
}  // namespace files_test

}  // namespace telvano
