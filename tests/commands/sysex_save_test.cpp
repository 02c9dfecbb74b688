#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "commands/window_handlers.h"
#include "command_fixture.h"
#include "files/file_test_support.h"
#include "commands/sysex_file_commands.h"

namespace telvano {

namespace files_test {
namespace {

const std::string kAsk = "ask: This file already exists, overwrite?";

class SysExSave : public CommandFixture {
 protected:
  const std::vector<bool> afterDump = {false, true, true, false, false, false, false};

  void SetUp() override { enableAsAfterDump(); }

  std::string savedLine(const std::string& path) { return "log:  File " + path + " has been saved. "; }
  std::string failedLine(const std::string& path, int error) {
    return "log:  File " + path + " could not be saved: " + std::strerror(error) + " ";
  }

  // For the cases run in a forked child: saves, then reports line by line
  // whether the old file at `path` is intact, the folder's names, whether the
  // dump is still held, then the window's effects.
  std::vector<std::string> saveAndReport(const std::string& path, const Bytes& held) {
    Button1Click(ctx, window);
    std::string names;
    for (const auto& n : dir.names()) names += n + ",";
    std::vector<std::string> lines = {
        ReadBytes(path) == Pattern(1000) ? "old file intact" : "old file changed", names,
        heldData() == held ? "dump held" : "dump lost"};
    lines.insert(lines.end(), window.effects.begin(), window.effects.end());
    return lines;
  }
};

TEST_F(SysExSave, WritesTheHeldBytesThenEmptiesTheBuffer) {
  const Bytes bytes = AllByteValues();
  holdData(bytes);
  state.SendMode = true;
  state.TransferDone = true;
  const std::string path = dir / "dump.syx";
  window.saveAnswers.push_back(path);

  Button1Click(ctx, window);

  EXPECT_EQ(ReadBytes(path), bytes);
  EXPECT_EQ(window.effects,
            Join({{"save-dialog", savedLine(path), "beep", "process"}, ResetEffects()}));
  EXPECT_EQ(window.dialogFilters, std::vector<std::string>{kFilter});
  EXPECT_EQ(window.dialogArguments, std::vector<std::string>{"syx"});
  EXPECT_EQ(state.DataLength, 0);
  // The save variant of the reset leaves these two as they were.
  EXPECT_TRUE(state.SendMode);
  EXPECT_TRUE(state.TransferDone);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"dump.syx"});
}

TEST_F(SysExSave, SavedFileLoadsBackIdentical) {
  const Bytes bytes = Pattern(70000);
  holdData(bytes);
  const std::string path = dir / "round.syx";
  window.saveAnswers.push_back(path);
  Button1Click(ctx, window);
  ASSERT_EQ(state.DataLength, 0);

  state.PortOpen = true;
  window.openAnswers.push_back(path);
  Bt_LoadClick(ctx, window);

  EXPECT_EQ(state.DataLength, 70000);
  EXPECT_TRUE(heldData() == bytes);
}

TEST_F(SysExSave, OverwriteAfterYesLeavesExactlyTheNewBytes) {
  const std::string path = dir / "old.syx";
  WriteBytes(path, Pattern(1000));
  chmod(path.c_str(), 0640);
  const Bytes bytes = {0xF0, 0x43, 0x0D, 0x0A, 0x1A, 0x00, 0xFF, 0x7F, 0x01, 0xF7};
  holdData(bytes);
  window.saveAnswers.push_back(path);
  window.yesNoAnswers.push_back(true);

  Button1Click(ctx, window);

  EXPECT_EQ(ReadBytes(path), bytes);
  EXPECT_EQ(window.effects, Join({{"save-dialog", "beep", kAsk, savedLine(path), "beep", "process"},
                                  ResetEffects()}));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file keeps its permissions";
}

// Cancelling the dialog and refusing the overwrite both keep the dump and
// the controls, so the user can still save it somewhere else.
TEST_F(SysExSave, CancelAndNoKeepTheDump) {
  const Bytes bytes = {0xF0, 0x01, 0x02, 0xF7};
  const std::string path = dir / "old.syx";
  WriteBytes(path, Pattern(1000));

  holdData(bytes);
  Button1Click(ctx, window);  // no answer scripted: cancelled
  EXPECT_EQ(window.effects, std::vector<std::string>{"save-dialog"});

  window.saveAnswers.push_back(path);
  window.yesNoAnswers.push_back(false);
  Button1Click(ctx, window);
  EXPECT_EQ(window.effectsSince(1), (std::vector<std::string>{"save-dialog", "beep", kAsk}));

  EXPECT_EQ(heldData(), bytes);
  EXPECT_EQ(window.commandControlsEnabled(), afterDump);
  EXPECT_TRUE(ReadBytes(path) == Pattern(1000));
}

// A link whose file is not there yet is a name in use like any other: the
// save asks first, and after Yes makes the file where the link points, so the
// link stays and leads to the dump; after No nothing changes.
TEST_F(SysExSave, DanglingLinkIsAskedForThenFollowed) {
  const Bytes bytes = {0xF0, 0x41, 0x10, 0xF7};
  const std::string link = dir / "link.syx";
  ASSERT_EQ(symlink("dump.syx", link.c_str()), 0);
  holdData(bytes);

  window.saveAnswers.push_back(link);
  window.yesNoAnswers.push_back(false);
  Button1Click(ctx, window);
  EXPECT_EQ(window.effects, (std::vector<std::string>{"save-dialog", "beep", kAsk}));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"link.syx"});
  EXPECT_EQ(heldData(), bytes);

  window.saveAnswers.push_back(link);
  window.yesNoAnswers.push_back(true);
  Button1Click(ctx, window);
  EXPECT_EQ(window.effectsSince(3),
            Join({{"save-dialog", "beep", kAsk, savedLine(link), "beep", "process"},
                  ResetEffects()}));
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadBytes(dir / "dump.syx"), bytes);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"dump.syx", "link.syx"}));
}

TEST_F(SysExSave, NothingToSaveSaysSoWithoutClearingTheLog) {
  window.log = {" > 12 "};

  Button1Click(ctx, window);

  EXPECT_EQ(window.effects,
            (std::vector<std::string>{"log:  First perform function 'Memory Dump' ! ", "beep"}));
  EXPECT_EQ(window.log.front(), " > 12 ");
  EXPECT_EQ(window.commandControlsEnabled(), afterDump);
}

// A save that fails names the file and the reason, keeps the dump and the
// controls, leaves no temporary file behind and never touches an existing
// file.
TEST_F(SysExSave, FailureIntoMissingFolderKeepsTheDump) {
  const Bytes bytes = Pattern(300);
  holdData(bytes);
  const std::string path = dir / "no-such-folder/dump.syx";
  window.saveAnswers.push_back(path);

  Button1Click(ctx, window);

  EXPECT_EQ(window.effects,
            (std::vector<std::string>{"save-dialog", failedLine(path, ENOENT), "beep"}));
  EXPECT_EQ(heldData(), bytes);
  EXPECT_EQ(window.commandControlsEnabled(), afterDump);
  EXPECT_TRUE(dir.names().empty());
}

// A path that is there but is no regular file is refused before any
// question, and stays what it was: never replaced by a regular file.
struct NotRegularCase {
  const char* name;
  std::function<void(const std::string&)> make;
  std::string reason;
};

class SysExSaveNotRegular : public SysExSave, public testing::WithParamInterface<NotRegularCase> {};

TEST_P(SysExSaveNotRegular, IsRefusedAndKeepsTheDump) {
  const NotRegularCase& c = GetParam();
  const Bytes bytes = Pattern(300);
  holdData(bytes);
  const std::string path = dir / "taken.syx";
  c.make(path);
  struct stat before {};
  ASSERT_EQ(lstat(path.c_str(), &before), 0);
  window.saveAnswers.push_back(path);
  window.yesNoAnswers.push_back(true);

  Button1Click(ctx, window);

  EXPECT_EQ(window.effects,
            (std::vector<std::string>{"save-dialog",
                                      "log:  File " + path + " could not be saved: " + c.reason + " ",
                                      "beep"}));
  EXPECT_EQ(heldData(), bytes);
  EXPECT_EQ(window.commandControlsEnabled(), afterDump);
  struct stat after {};
  ASSERT_EQ(lstat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SysExSaveNotRegular,
    testing::Values(
        NotRegularCase{"Folder", [](const std::string& p) { mkdir(p.c_str(), 0755); },
                       std::strerror(EISDIR)},
        NotRegularCase{"Fifo", [](const std::string& p) { mkfifo(p.c_str(), 0644); },
                       "Not a regular file"},
        // A link to a pipe: what the link names is what counts.
        NotRegularCase{"LinkToFifo",
                       [](const std::string& p) {
                         const std::string target = p + ".pipe";
                         mkfifo(target.c_str(), 0644);
                         symlink(target.c_str(), p.c_str());
                       },
                       "Not a regular file"},
        // A loop of links names no file at all.
        NotRegularCase{"LinkLoop",
                       [](const std::string& p) {
                         symlink("loop.syx", p.c_str());
                         symlink("taken.syx", (p.substr(0, p.rfind('/')) + "/loop.syx").c_str());
                       },
                       std::strerror(ELOOP)}),
    [](const auto& info) { return std::string(info.param.name); });

// The two cases below need what a test process must not keep: a file system
// of its own, or a user without root's rights (root ignores permission
// bits). A forked child runs the save and reports.
TEST_F(SysExSave, FailureOnAFullFileSystemKeepsTheOldFileAndTheDump) {
  const std::string path = dir / "old.syx";
  const Bytes bytes = Pattern(1509948);
  ChildReport report = RunInChild([&](std::vector<std::string>& lines) {
    std::string reason = MountSmallTmpfs(dir.path(), 64);
    if (!reason.empty()) return reason;
    WriteBytes(path, Pattern(1000));
    holdData(bytes);
    window.saveAnswers.push_back(path);
    window.yesNoAnswers.push_back(true);
    lines = saveAndReport(path, bytes);
    return std::string();
  });
  if (!report.skipReason.empty()) GTEST_SKIP() << report.skipReason;

  EXPECT_EQ(report.lines,
            (std::vector<std::string>{"old file intact", "old.syx,", "dump held", "save-dialog",
                                      "beep", kAsk, failedLine(path, ENOSPC), "beep"}));
}

TEST_F(SysExSave, FailureInAFolderWithoutWritePermissionKeepsTheOldFileAndTheDump) {
  const std::string path = dir / "old.syx";
  WriteBytes(path, Pattern(1000));
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  const Bytes bytes = Pattern(500);
  ChildReport report = RunInChild([&](std::vector<std::string>& lines) {
    std::string reason = DropRoot();
    if (!reason.empty()) return reason;
    holdData(bytes);
    window.saveAnswers.push_back(path);
    window.yesNoAnswers.push_back(true);
    lines = saveAndReport(path, bytes);
    return std::string();
  });
  if (!report.skipReason.empty()) GTEST_SKIP() << report.skipReason;

  EXPECT_EQ(report.lines,
            (std::vector<std::string>{"old file intact", "old.syx,", "dump held", "save-dialog",
                                      "beep", kAsk, failedLine(path, EACCES), "beep"}));
}

}  // namespace
}  // namespace files_test

}  // namespace telvano
