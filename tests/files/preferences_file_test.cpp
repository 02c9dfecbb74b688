// The window's small preferences beside the settings file, and where the
// file dialogs start.
#include "files/preferences_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "file_bytes.h"

namespace telvano {

namespace {

using namespace files_test;
namespace fs = std::filesystem;

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

class PreferencesFileTest : public testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    fs::current_path(start.path());
  }
  // Runs before the TempFolder members are destroyed, so the process has left the start folder by
  // then.
  void TearDown() override { fs::current_path(previous); }

  // Not created by the fixture: a test either lets the first save make it or creates it itself.
  std::string configDir() const { return config / "telvano"; }

  fs::path previous;
  TempFolder start;
  TempFolder config;
};

TEST_F(PreferencesFileTest, LastFolderComesBackInTheNextRunBesideTheSettings) {
  SettingsFile settings(configDir());
  // The read settles which folder is used; with no TELVANO.ini in the start folder it is the
  // config folder.
  settings.read();
  PreferencesFile preferences(settings);
  EXPECT_EQ(preferences.lastFolder(), "");

  ASSERT_TRUE(preferences.setLastFolder("/home/ann/dumps/2026 spring").ok());
  ASSERT_TRUE(preferences.setLastFolder("/home/ann/dumps/2026 autumn").ok());

  // Made the folder, beside where the settings go, and left no settings file.
  EXPECT_EQ(fs::path(preferences.path()), fs::path(configDir()) / "preferences.ini");
  EXPECT_FALSE(fs::exists(configDir() + "/TELVANO.ini"));
  // Fresh objects stand for the next run, so the value has to come from the disk and not from
  // memory.
  SettingsFile nextSettings(configDir());
  nextSettings.read();
  EXPECT_EQ(PreferencesFile(nextSettings).lastFolder(), "/home/ann/dumps/2026 autumn");
}

TEST_F(PreferencesFileTest, TheSettingsFileKeepsItsBytes) {
  const Bytes earlier{0x25, 'C', 'O', 'M', '3', 0x00};
  // This file has to exist before read(), since its presence is what keeps the preferences in the
  // start folder.
  WriteBytes(start / "TELVANO.ini", earlier);
  SettingsFile settings(configDir());
  settings.read();
  PreferencesFile preferences(settings);

  ASSERT_TRUE(preferences.setLastFolder(start.path().string()).ok());

  // Portable use: both in the start folder, the settings untouched.
  EXPECT_EQ(ReadBytes(start / "TELVANO.ini"), earlier);
  EXPECT_EQ(preferences.lastFolder(), start.path().string());
  EXPECT_FALSE(fs::exists(configDir()));
}

TEST_F(PreferencesFileTest, ANameThatWouldBreakTheLinesIsNotStored) {
  SettingsFile settings(configDir());
  settings.read();
  PreferencesFile preferences(settings);
  ASSERT_TRUE(preferences.setLastFolder("/kept").ok());
  // Written out as it stands, this text would add a second last-folder line naming /b.
  EXPECT_FALSE(preferences.setLastFolder("/a\nlast-folder=/b").ok());
  EXPECT_EQ(preferences.lastFolder(), "/kept");
}

TEST_F(PreferencesFileTest, EachKeyKeepsTheOthersAndLinesItDoesNotKnow) {
  SettingsFile settings(configDir());
  settings.read();
  PreferencesFile preferences(settings);
  // The folder is normally made by the first save, but here a file must be in it before that.
  fs::create_directories(configDir());
  // A newer version's key, a comment and a blank line, as someone left them.
  WriteBytes(preferences.path(), AsBytes("# kept by hand\nfuture-key=x=y\n\nlast-folder=/old\n"));

  // A known key is changed on its own line and a new one goes to the end. So last-folder stays
  // third among the text lines, test-text is appended, pause-after-block-ms follows it, and
  // emptying test-text leaves "test-text=" in its place.
  ASSERT_TRUE(preferences.setValue("test-text", " F0 43 20 09 F7 ").ok());
  ASSERT_TRUE(preferences.setLastFolder("/new").ok());
  ASSERT_TRUE(preferences.setValue("pause-after-block-ms", "60").ok());
  ASSERT_TRUE(preferences.setValue("test-text", "").ok());

  EXPECT_EQ(ReadBytes(preferences.path()),
            AsBytes("# kept by hand\nfuture-key=x=y\n\nlast-folder=/new\ntest-text=\n"
                    "pause-after-block-ms=60\n"));
  // The first '=' ends the key; later ones belong to the value.
  EXPECT_EQ(preferences.value("future-key"), "x=y");
  // A key stored with an empty value is distinct from an absent one, which gives nullopt.
  EXPECT_EQ(preferences.value("test-text"), "");
  EXPECT_EQ(preferences.value("missing"), std::nullopt);
  // A key is a whole key, not the start of another.
  EXPECT_EQ(preferences.value("future"), std::nullopt);
  EXPECT_EQ(preferences.value("last-folder"), "/new");
}

TEST_F(PreferencesFileTest, ValuesThatWouldBreakTheFileAreRefused) {
  SettingsFile settings(configDir());
  settings.read();
  PreferencesFile preferences(settings);
  ASSERT_TRUE(preferences.setValue("test-text", "hello").ok());
  EXPECT_FALSE(preferences.setValue("test-text", "a\ntest-text=b").ok());
  EXPECT_FALSE(preferences.setValue("test-text", "a\rb").ok());
  // The line would be "a=b=c", which reads back as key "a" with value "b=c".
  EXPECT_FALSE(preferences.setValue("a=b", "c").ok());
  EXPECT_FALSE(preferences.setValue("", "c").ok());
  EXPECT_FALSE(preferences.setValue("x\ny", "c").ok());
  // The refused calls leave the earlier value and add no line.
  EXPECT_EQ(ReadBytes(preferences.path()), AsBytes("test-text=hello\n"));
}

TEST_F(PreferencesFileTest, WholeNumbersFallBackWhenBadAndStayInRange) {
  SettingsFile settings(configDir());
  settings.read();
  PreferencesFile preferences(settings);
  // The arguments after the key are the fallback, the lowest and the highest value.
  EXPECT_EQ(preferences.intValue("n", 7, 0, 5000), 7) << "nothing stored";
  struct Case {
    const char* stored;
    int expected;
  };
  // Whole numbers outside the range go to the nearer end, even when too large for an int: 5001
  // gives 5000 and -1 gives 0. Blanks around a number are ignored, but other text, a leading plus
  // sign or a blank between digits gives the fallback. As 7 is neither end of the range, the
  // result shows which rule applied.
  const Case cases[] = {
      {"60", 60},      {" 60 ", 60},  {"0", 0},          {"5000", 5000},
      {"5001", 5000},  {"-1", 0},     {"99999999999999999999", 5000},
      {"-99999999999999999999", 0},   {"", 7},           {"  ", 7},
      {"abc", 7},      {"60ms", 7},   {"6 0", 7},        {"+60", 7},
      {"0x10", 7},     {"1e3", 7},    {"-", 7},          {"3.5", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("stored \"") + c.stored + "\"");
    // Storing accepts text that is no number; it is judged when intValue reads it.
    ASSERT_TRUE(preferences.setValue("n", c.stored).ok());
    EXPECT_EQ(preferences.intValue("n", 7, 0, 5000), c.expected);
  }
}

TEST(DialogStartFolderTest, LastFolderWhileItExistsElseHome) {
  TempFolder last;
  TempFolder home;
  const std::string gone = last / "removed";
  // A named string, because the table keeps plain pointers into it until the loop ends.
  const std::string homeText = home.path().string();
  struct Case {
    const char* what;
    std::string lastFolder;
    const char* home;
    std::string expected;
  };
  // The stored folder wins only while it is an existing folder; a removed one, or a plain file of
  // that name, gives way to home. With a null home as well, the result is empty.
  const Case cases[] = {
      {"last folder there", last.path().string(), homeText.c_str(), last.path().string()},
      {"nothing stored", "", homeText.c_str(), home.path().string()},
      {"last folder removed", gone, homeText.c_str(), home.path().string()},
      {"last is a file", last / "file", homeText.c_str(), home.path().string()},
      {"no home either", gone, nullptr, ""},
  };
  // The table holds just the path, so the file can be made after it, as long as that is before the
  // loop.
  WriteBytes(last / "file", {1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DialogStartFolder(c.lastFolder, c.home), c.expected);
  }
}

}  // namespace

}  // namespace telvano
