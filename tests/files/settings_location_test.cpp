// Where the settings file lives: the user's config folder, unless the folder
// the tool starts in already holds one. The file's bytes are the same in
// either place.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "file_bytes.h"
#include "files/settings_file.h"

namespace telvano {

namespace {

using namespace files_test;
namespace fs = std::filesystem;

#ifndef _WIN32
// Linux's rule; Windows's is tested in win32/.
TEST(UserConfigDirectoryTest, FollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/home/ann/.cfg", "/home/ann", "/home/ann/.cfg/telvano"},
      {nullptr, "/home/ann", "/home/ann/.config/telvano"},
      {"", "/home/ann", "/home/ann/.config/telvano"},          // set but empty: unset
      {"relative/cfg", "/home/ann", "/home/ann/.config/telvano"},  // relative: ignored
      {"/etc/xdg-ann", nullptr, "/etc/xdg-ann/telvano"},
      {nullptr, nullptr, ""},
      {nullptr, "not/absolute", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(UserConfigDirectory(c.xdg, c.home), c.expected);
  }
}
#endif

// Each test starts in a start folder of its own, with a config folder that
// does not exist yet.
class SettingsLocationTest : public testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    fs::current_path(start.path());
  }
  void TearDown() override { fs::current_path(previous); }

  std::string configDir() const { return home / ".config/telvano"; }

  fs::path previous;
  TempFolder start;
  TempFolder home;
  const Settings chosen{ConverterType::RtsHandshake, ConverterType::RtsHandshake, true,
                        "/dev/serial/by-id/usb-Acme_MIDI_Cable-if00-port0"};
};

TEST_F(SettingsLocationTest, WithoutAFileAtStartTheConfigFolderIsMadeOnFirstSave) {
  SettingsFile file(configDir());
  EXPECT_EQ(file.read(), std::nullopt);
  EXPECT_FALSE(fs::exists(configDir())) << "reading makes no folder";

  ASSERT_TRUE(file.write(chosen).ok());

  EXPECT_EQ(ReadBytes(configDir() + "/TELVANO.ini"), EncodeSettings(chosen));
  EXPECT_TRUE(start.names().empty()) << "nothing is left in the start folder";
  // The next run finds them, from whatever folder it starts in.
  TempFolder elsewhere;
  fs::current_path(elsewhere.path());
  SettingsFile next(configDir());
  const std::optional<Settings> back = next.read();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->portName, chosen.portName);
  EXPECT_EQ(back->converter, ConverterType::RtsHandshake);
  EXPECT_TRUE(back->multiBlocks);
  EXPECT_EQ(next.directory(), configDir());
}

TEST_F(SettingsLocationTest, AFileInTheStartFolderIsUsedAndWrittenBackThere) {
  // Written by an earlier version: the bytes must read as before.
  const Bytes earlier{0x25, 'C', 'O', 'M', '3', 0x00};
  WriteBytes(start / "TELVANO.ini", earlier);
  // A file in the config folder too: the start folder's one wins.
  fs::create_directories(configDir());
  WriteBytes(configDir() + "/TELVANO.ini", {0x20, 'x', 0x00});

  SettingsFile file(configDir());
  const std::optional<Settings> read = file.read();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->portName, "COM3");
  EXPECT_EQ(file.directory(), start.path().string());

  ASSERT_TRUE(file.write(chosen).ok());
  EXPECT_EQ(ReadBytes(start / "TELVANO.ini"), EncodeSettings(chosen));
  EXPECT_EQ(ReadBytes(configDir() + "/TELVANO.ini"), (Bytes{0x20, 'x', 0x00}));
}

TEST_F(SettingsLocationTest, TheChoiceIsMadeAtStartUpOnly) {
  SettingsFile file(configDir());
  file.read();
  // A file that appears in the start folder later does not move the settings.
  WriteBytes(start / "TELVANO.ini", {0x21, 0x00});
  ASSERT_TRUE(file.write(chosen).ok());
  EXPECT_EQ(ReadBytes(start / "TELVANO.ini"), (Bytes{0x21, 0x00}));
  EXPECT_EQ(ReadBytes(configDir() + "/TELVANO.ini"), EncodeSettings(chosen));
}

TEST_F(SettingsLocationTest, WithoutAConfigFolderTheStartFolderIsUsed) {
  SettingsFile file{std::string()};
  file.read();
  ASSERT_TRUE(file.write(chosen).ok());
  EXPECT_EQ(ReadBytes(start / "TELVANO.ini"), EncodeSettings(chosen));
  EXPECT_FALSE(fs::exists(home / ".config"));
}

TEST_F(SettingsLocationTest, AConfigFolderThatCannotBeMadeFailsTheWriteQuietly) {
  // A plain file where the folder should be.
  WriteBytes(home / ".config", {});
  SettingsFile file(configDir());
  file.read();
  EXPECT_FALSE(file.write(chosen).ok());
  EXPECT_TRUE(start.names().empty());
}

}  // namespace

}  // namespace telvano
