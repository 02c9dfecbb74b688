// The private temporary folder: a failure to make one must fail the test, and
// the removal at the end must reach nothing the folder did not hold.
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace telvano {

namespace fs = std::filesystem;

namespace {

// Sets TMPDIR for one scope, so the folder is made where the test says.
class TmpdirOverride {
 public:
  explicit TmpdirOverride(const std::string& value) {
    if (const char* old = std::getenv("TMPDIR")) previous_ = old;
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~TmpdirOverride() {
    if (previous_)
      setenv("TMPDIR", previous_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> previous_;
};

void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

TEST(TempFolder, ThatCannotBeMadeThrowsAndRemovesNothing) {
  TempFolder outer("kit-outer");
  Touch(outer.path() / "plain-file");
  Touch(outer.path() / "bystander");
  struct Case {
    const char* name;
    fs::path tmpdir;
  };
  const Case cases[] = {
      {"missing folder", outer.path() / "missing"},
      {"a file, not a folder", outer.path() / "plain-file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmpdirOverride tmpdir(c.tmpdir.string());
    EXPECT_THROW(TempFolder("kit"), std::runtime_error);
    EXPECT_THROW(TempCurrentFolder("kit"), std::runtime_error);
  }
  EXPECT_TRUE(fs::exists(outer.path() / "bystander"));
  EXPECT_TRUE(fs::is_regular_file(outer.path() / "plain-file"));
}

TEST(TempFolder, RemovesItsOwnFolderAndNothingBesideIt) {
  TempFolder outer("kit-outer");
  Touch(outer.path() / "bystander");
  TmpdirOverride tmpdir(outer.path().string());
  fs::path made;
  {
    TempFolder folder("kit");
    made = folder.path();
    EXPECT_EQ(made.parent_path(), outer.path());
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_TRUE(folder.names().empty());
    fs::create_directories(made / "sub/deeper");
    Touch(made / "sub/deeper/file");
    Touch(folder / "top");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"sub", "top"}));
    // A test that takes the permissions away must not leave it behind.
    fs::permissions(made, fs::perms::owner_read | fs::perms::owner_exec);
  }
  EXPECT_FALSE(fs::exists(made));
  EXPECT_TRUE(fs::exists(outer.path() / "bystander"));
}

TEST(TempFolder, TwoAreNeverTheSame) {
  TempFolder a("kit"), b("kit");
  EXPECT_NE(a.path(), b.path());
}

TEST(TempFolder, KeptWhenAsked) {
  fs::path made;
  {
    TempFolder folder("kit");
    folder.keep(true);
    made = folder.path();
  }
  EXPECT_TRUE(fs::is_directory(made));
  fs::remove(made);
}

TEST(TempCurrentFolder, IsCurrentWhileItLivesThenTheOldOneIsBack) {
  const fs::path before = fs::current_path();
  fs::path made;
  {
    TempCurrentFolder folder("kit");
    made = folder.path();
    EXPECT_EQ(fs::current_path(), made);
    Touch("relative-file");
    EXPECT_TRUE(fs::exists(made / "relative-file"));
  }
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_FALSE(fs::exists(made));
}

}  // namespace

}  // namespace telvano
