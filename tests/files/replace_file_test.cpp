#include <sys/stat.h>
#include <unistd.h>

#include "file_test_support.h"
#include "files/replace_file.h"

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

  ASSERT_EQ(ReplaceFileContents(link, Bytes{1, 2, 3}), 0);

  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadBytes(real), (Bytes{1, 2, 3}));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.syx", "real.syx"}));
}

// The temporary file is created private; the result must still look like a
// file written in place.
TEST(ReplaceFile, KeepsOldPermissionsAndGivesNewFilesTheUmaskDefault) {
  TempFolder dir{"telvano-files"};
  const std::string old = dir / "old.syx";
  WriteBytes(old, Pattern(10));
  ASSERT_EQ(chmod(old.c_str(), 0604), 0);
  const mode_t previous = umask(027);

  EXPECT_EQ(ReplaceFileContents(old, Bytes{9}), 0);
  EXPECT_EQ(ReplaceFileContents(dir / "new.syx", Bytes{8}), 0);

  umask(previous);
  EXPECT_EQ(ModeOf(old), 0604u);
  EXPECT_EQ(ModeOf(dir / "new.syx"), 0640u);
}

TEST(ReplaceFile, EmptyContentsGiveAnEmptyFile) {
  TempFolder dir{"telvano-files"};
  const std::string path = dir / "empty.syx";
  WriteBytes(path, Pattern(100));

  ASSERT_EQ(ReplaceFileContents(path, Bytes{}), 0);

  EXPECT_TRUE(ReadBytes(path).empty());
  EXPECT_EQ(dir.names(), std::vector<std::string>{"empty.syx"});
}

}  // namespace
}  // namespace files_test
