/*
 * Exercises how a dump's target path is judged before any capture, and where the bytes go when the
 * real save has failed. A table of paths runs against one folder layout, built afresh for each
 * case, with one entry per kind of obstacle. The cases that give up rights or change the working
 * folder do so inside RunInChild and hand back text lines, which the test body then compares.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_test_support.h"
#include "files/output_path.h"

namespace telvano {

namespace files_test {
namespace {

struct PathCase {
  const char* name;  // in the test's folder; "" for an empty name
  bool replace;
  FileCause cause;
  int error;  // for FileCause::Errno; 0 when the path is fine
};

// GoogleTest finds this by argument-dependent lookup; the quotes keep the empty name visible in a
// failure message.
void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class OutputPathCheck : public ::testing::TestWithParam<PathCase> {};

// Everything the folder can say about a save before a dump is taken.
TEST_P(OutputPathCheck, JudgesThePathBeforeTheCapture) {
  TempFolder dir{"telvano-output"};
  WriteBytes(dir / "there.syx", {1, 2, 3});
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0700), 0);
  // Opening a fifo for writing blocks while nobody reads it, so a check that did so would hang
  // here.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("nowhere.syx", (dir / "dangling.syx").c_str()), 0);
  // Each link points at the other, so resolving either one ends in ELOOP.
  ASSERT_EQ(symlink("loop2", (dir / "loop1").c_str()), 0);
  ASSERT_EQ(symlink("loop1", (dir / "loop2").c_str()), 0);

  const PathCase& c = GetParam();
  // Joining "" to the folder would still name the folder, so the empty case skips the join.
  const std::string path = *c.name ? std::string(dir / c.name) : std::string();
  const FileResult result = CheckOutputPath(path, c.replace);
  // Errno with error 0 means accepted. Exists and NotRegular carry error 0 as well, so the cause
  // has to be tested too.
  if (c.error == 0 && c.cause == FileCause::Errno) {
    EXPECT_TRUE(result.ok()) << result.error;
    return;
  }
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.step, FileStep::Save);
  EXPECT_EQ(result.cause, c.cause);
  EXPECT_EQ(result.error, c.error);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"dangling.syx", "fifo", "folder", "loop1",
                                                   "loop2", "there.syx"}))
      << "a check makes nothing";
}

// Cases are named by index because parameter names must be unique and may not contain dots or
// slashes; there.syx also appears more than once. A dangling link counts as an existing file:
// refused without replace, accepted with it.
INSTANTIATE_TEST_SUITE_P(
    Table, OutputPathCheck,
    ::testing::Values(PathCase{"new.syx", false, FileCause::Errno, 0},
                      PathCase{"there.syx", true, FileCause::Errno, 0},
                      PathCase{"there.syx", false, FileCause::Exists, 0},
                      PathCase{"dangling.syx", false, FileCause::Exists, 0},
                      PathCase{"dangling.syx", true, FileCause::Errno, 0},
                      PathCase{"", true, FileCause::Errno, ENOENT},
                      PathCase{"missing/new.syx", true, FileCause::Errno, ENOENT},
                      PathCase{"there.syx/new.syx", true, FileCause::Errno, ENOTDIR},
                      PathCase{"folder", true, FileCause::Errno, EISDIR},
                      PathCase{"folder", false, FileCause::Errno, EISDIR},
                      PathCase{"fifo", true, FileCause::NotRegular, 0},
                      PathCase{"loop1", true, FileCause::Errno, ELOOP}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::to_string(info.index); });

TEST(OutputPathCheck, AFolderThatMayNotBeWrittenIsRefused) {
  TempFolder dir{"telvano-output"};
  // The test's folder is open to anyone; only "locked" is closed.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(mkdir((dir / "locked").c_str(), 0555), 0);
  // The umask can trim mkdir's mode, so chmod sets exactly 0555: the folder can still be entered,
  // and just the missing write right causes EACCES.
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0555), 0);
  const std::string path = (dir.path() / "locked" / "new.syx").string();
  const ChildReport report = RunInChild([&](std::vector<std::string>& lines) {
    // Root ignores the write bits, so its rights must be gone before the first check.
    if (std::string why = DropRoot(); !why.empty()) return why;
    lines.push_back(std::to_string(CheckOutputPath(path, true).error));
    lines.push_back(std::to_string(CheckOutputPath(dir / "beside.syx", true).error));
    return std::string();
  });
  if (!report.skipReason.empty()) GTEST_SKIP() << report.skipReason;
  ASSERT_EQ(report.lines.size(), 2u);
  EXPECT_EQ(report.lines[0], std::to_string(EACCES));
  EXPECT_EQ(report.lines[1], "0") << "the folder beside it is open to all";
}

// A dump whose save failed is kept beside the chosen file, under a name
// that replaces nothing, even twice in one second.
TEST(PartialDump, IsKeptBesideTheChosenFileAndNeverReplacesOne) {
  TempFolder dir{"telvano-output"};
  const Bytes dump = Pattern(5000);
  std::string first;
  std::string second;
  ASSERT_TRUE(SavePartialDump(dir / "backup.syx", dump, first).ok());
  ASSERT_TRUE(SavePartialDump(dir / "backup.syx", Bytes{1}, second).ok());
  EXPECT_NE(first, second);
  for (const std::string& kept : {first, second}) {
    EXPECT_EQ(std::filesystem::path(kept).parent_path(), dir.path()) << kept;
    EXPECT_TRUE(std::filesystem::path(kept).filename().string().starts_with("backup.partial-"))
        << kept;
    EXPECT_TRUE(kept.ends_with(".syx")) << kept;
  }
  // The two dumps differ, so a second save that reused the first name would show up here.
  EXPECT_EQ(ReadBytes(first), dump);
  EXPECT_EQ(ReadBytes(second), Bytes{1});
}

// A folder that takes no file: the working folder takes the dump instead.
TEST(PartialDump, FallsBackToTheWorkingFolder) {
  TempFolder dir{"telvano-output"};
  const ChildReport report = RunInChild([&](std::vector<std::string>& lines) {
    if (chdir(dir.path().c_str()) != 0) return std::string("no chdir");
    std::string kept;
    // The path is relative and "missing" is not there, so the first choice fails and the folder
    // entered above takes the file.
    const FileResult result = SavePartialDump("missing/dump.syx", Bytes{0xF0, 0xF7}, kept);
    lines.push_back(result.ok() ? kept : "failed");
    return std::string();
  });
  ASSERT_TRUE(report.skipReason.empty()) << report.skipReason;
  ASSERT_EQ(report.lines.size(), 1u);
  // The reported name has no folder part, so it has to be joined to dir before it can be read.
  EXPECT_TRUE(report.lines[0].starts_with("dump.partial-")) << report.lines[0];
  EXPECT_EQ(ReadBytes(dir / report.lines[0]), (Bytes{0xF0, 0xF7}));
}

}  // namespace
}  // namespace files_test

}  // namespace telvano
