#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "file_test_support.h"
#include "files/replace_file.h"

namespace telvano {

namespace files_test {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// A link to the dump folder's file stays a link; the file behind it gets the
// new bytes, so other places that use the link see them.
TEST(ReplaceFile, FollowsASymbolicLink) {
  TempFolder dir{"telvano-files"};
  const std::string real = dir / "real.syx";
  const std::string link = dir / "link.syx";
  WriteBytes(real, Pattern(1000));
  ASSERT_EQ(symlink("real.syx", link.c_str()), 0);

  ASSERT_EQ(ReplaceFileContents(link, Bytes{1, 2, 3}).error, 0);

  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadBytes(real), (Bytes{1, 2, 3}));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.syx", "real.syx"}));
}

// A link whose file is not there yet is followed too: the file is made where
// it points and the link stays. A loop of links has no file to replace and is
// refused. Either way the links are what they were and no temporary file is
// left.
struct LinkCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> links;  // name, what it points to
  int error;
  const char* written;  // the file that gets the bytes, or nothing
  std::vector<std::string> names;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class ReplaceFileLink : public testing::TestWithParam<LinkCase> {};

TEST_P(ReplaceFileLink, KeepsTheLinks) {
  const LinkCase& c = GetParam();
  TempFolder dir{"telvano-files"};
  for (const auto& [name, target] : c.links) ASSERT_EQ(symlink(target, (dir / name).c_str()), 0);

  EXPECT_EQ(ReplaceFileContents(dir / "link.syx", Bytes{1, 2, 3}).error, c.error);

  for (const auto& [name, target] : c.links) {
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / name, ec)) << name;
    EXPECT_EQ(std::filesystem::read_symlink(dir / name, ec).string(), target) << name;
  }
  if (c.written != nullptr) {
    EXPECT_EQ(ReadBytes(dir / c.written), (Bytes{1, 2, 3}));
  }
  EXPECT_EQ(dir.names(), c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReplaceFileLink,
    testing::Values(
        LinkCase{"Dangling", {{"link.syx", "new.syx"}}, 0, "new.syx", {"link.syx", "new.syx"}},
        LinkCase{"DanglingChain",
                 {{"link.syx", "mid.syx"}, {"mid.syx", "new.syx"}},
                 0,
                 "new.syx",
                 {"link.syx", "mid.syx", "new.syx"}},
        LinkCase{"IntoMissingFolder", {{"link.syx", "gone/new.syx"}}, ENOENT, nullptr, {"link.syx"}},
        LinkCase{"Loop",
                 {{"link.syx", "other.syx"}, {"other.syx", "link.syx"}},
                 ELOOP,
                 nullptr,
                 {"link.syx", "other.syx"}},
        LinkCase{"ToItself", {{"link.syx", "link.syx"}}, ELOOP, nullptr, {"link.syx"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The temporary file is created private; the result must still look like a
// file written in place.
TEST(ReplaceFile, KeepsOldPermissionsAndGivesNewFilesTheUmaskDefault) {
  TempFolder dir{"telvano-files"};
  const std::string old = dir / "old.syx";
  WriteBytes(old, Pattern(10));
  ASSERT_EQ(chmod(old.c_str(), 0604), 0);
  const mode_t previous = umask(027);

  EXPECT_EQ(ReplaceFileContents(old, Bytes{9}).error, 0);
  EXPECT_EQ(ReplaceFileContents(dir / "new.syx", Bytes{8}).error, 0);

  umask(previous);
  EXPECT_EQ(ModeOf(old), 0604u);
  EXPECT_EQ(ModeOf(dir / "new.syx"), 0640u);
}

TEST(ReplaceFile, EmptyContentsGiveAnEmptyFile) {
  TempFolder dir{"telvano-files"};
  const std::string path = dir / "empty.syx";
  WriteBytes(path, Pattern(100));

  ASSERT_EQ(ReplaceFileContents(path, Bytes{}).error, 0);

  EXPECT_TRUE(ReadBytes(path).empty());
  EXPECT_EQ(dir.names(), std::vector<std::string>{"empty.syx"});
}

}  // namespace
}  // namespace files_test

}  // namespace telvano
