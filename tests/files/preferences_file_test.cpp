// The window's small preferences beside the settings file, and where the
// file dialogs start.
#include "files/preferences_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_test_support.h"

namespace {

using namespace files_test;
namespace fs = std::filesystem;

class PreferencesFileTest : public testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    fs::current_path(start.path());
  }
  void TearDown() override { fs::current_path(previous); }

  std::string configDir() const { return config / "telvano"; }

  fs::path previous;
  TempFolder start;
  TempFolder config;
};

TEST_F(PreferencesFileTest, LastFolderComesBackInTheNextRunBesideTheSettings) {
  SettingsFile settings(configDir());
  settings.read();
  PreferencesFile preferences(settings);
  EXPECT_EQ(preferences.lastFolder(), "");

  ASSERT_TRUE(preferences.setLastFolder("/home/ann/dumps/2026 spring"));
  ASSERT_TRUE(preferences.setLastFolder("/home/ann/dumps/2026 autumn"));

  // Made the folder, beside where the settings go, and left no settings file.
  EXPECT_EQ(preferences.path(), configDir() + "/preferences.ini");
  EXPECT_FALSE(fs::exists(configDir() + "/TELVANO.ini"));
  SettingsFile nextSettings(configDir());
  nextSettings.read();
  EXPECT_EQ(PreferencesFile(nextSettings).lastFolder(), "/home/ann/dumps/2026 autumn");
}

TEST_F(PreferencesFileTest, TheSettingsFileKeepsItsBytes) {
  const Bytes earlier{0x25, 'C', 'O', 'M', '3', 0x00};
  WriteBytes(start / "TELVANO.ini", earlier);
  SettingsFile settings(configDir());
  settings.read();
  PreferencesFile preferences(settings);

  ASSERT_TRUE(preferences.setLastFolder(start.path().string()));

  // Portable use: both in the start folder, the settings untouched.
  EXPECT_EQ(ReadBytes(start / "TELVANO.ini"), earlier);
  EXPECT_EQ(preferences.lastFolder(), start.path().string());
  EXPECT_FALSE(fs::exists(configDir()));
}

TEST_F(PreferencesFileTest, ANameThatWouldBreakTheLinesIsNotStored) {
  SettingsFile settings(configDir());
  settings.read();
  PreferencesFile preferences(settings);
  ASSERT_TRUE(preferences.setLastFolder("/kept"));
  EXPECT_FALSE(preferences.setLastFolder("/a\nlast-folder=/b"));
  EXPECT_EQ(preferences.lastFolder(), "/kept");
}

TEST(DialogStartFolderTest, LastFolderWhileItExistsElseHome) {
  TempFolder last;
  TempFolder home;
  const std::string gone = last / "removed";
  struct Case {
    const char* what;
    std::string lastFolder;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"last folder there", last.path().string(), home.path().c_str(), last.path().string()},
      {"nothing stored", "", home.path().c_str(), home.path().string()},
      {"last folder removed", gone, home.path().c_str(), home.path().string()},
      {"last is a file", last / "file", home.path().c_str(), home.path().string()},
      {"no home either", gone, nullptr, ""},
  };
  WriteBytes(last / "file", {1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DialogStartFolder(c.lastFolder, c.home), c.expected);
  }
}

}  // namespace
