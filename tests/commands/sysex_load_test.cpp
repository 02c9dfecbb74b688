#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "commands/window_handlers.h"
#include "command_fixture.h"
#include "files/file_test_support.h"
#include "commands/sysex_file_commands.h"

namespace telvano {

namespace files_test {
namespace {

class SysExLoad : public CommandFixture {
 protected:
  void SetUp() override { state.PortOpen = true; }

  // Loads a file of the given bytes, chosen in the open dialog.
  std::string loadFile(const Bytes& bytes, const std::string& name = "dump.syx") {
    std::string path = dir / name;
    WriteBytes(path, bytes);
    window.openAnswers.push_back(path);
    Bt_LoadClick(ctx, window);
    return path;
  }
};

TEST_F(SysExLoad, LoadsEveryByteValueUnchangedAndLeavesOnlyOpenAndWriteEnabled) {
  const Bytes bytes = AllByteValues();
  const std::string path = loadFile(bytes);

  EXPECT_EQ(window.effects,
            Join({{"clear", "open-dialog", "text Label4=File to send: " + path + " "},
                  SwitchAll("disable"),
                  {"log:  File " + path + " has been read. ( L: 512 ) ",
                   // 00..FF then FF..00: a block F0..F7 of status bytes only
                   // (no maker ID), and one from the second F0 to the end.
                   "log:  512 bytes in 2 blocks (none) ", "log:  263 bytes outside SysEx blocks ",
                   "log:  Block 2 is cut short ", "beep", "process", "enable Bt_Load",
                   "enable Bt_Store"}}));
  EXPECT_EQ(window.dialogFilters, std::vector<std::string>{kFilter});
  EXPECT_EQ(window.dialogArguments, std::vector<std::string>{""});

  EXPECT_EQ(heldData(), bytes);
  EXPECT_EQ(state.DataCursor, 0);
  EXPECT_EQ(state.Progress, 512);
  EXPECT_TRUE(state.SendMode);
  EXPECT_EQ(window.commandControlsEnabled(),
            (std::vector<bool>{false, false, false, false, true, true, false}));
}

TEST_F(SysExLoad, SecondFileReplacesTheFirst) {
  loadFile(Pattern(1000), "first.syx");
  const Bytes second = {0xF0, 0x0D, 0x0A, 0x1A, 0xF7};
  loadFile(second, "second.syx");

  EXPECT_EQ(heldData(), second);
  EXPECT_EQ(state.Progress, 5);
  EXPECT_TRUE(state.SendMode);
}

// The largest file that fits is one byte below the limit; the limit itself is
// refused before a single byte is read.
struct SizeCase {
  long size;
  bool accepted;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.size << " bytes"; }

class SysExLoadSize : public SysExLoad, public testing::WithParamInterface<SizeCase> {};

TEST_P(SysExLoadSize, AcceptsOnlyFilesBelowTheLimit) {
  const SizeCase c = GetParam();
  // A file loaded earlier: the refusal must also stop throwing received
  // bytes away, or the next dump would silently capture nothing.
  state.SendMode = true;
  holdData({1, 2, 3});
  const Bytes bytes = Pattern(static_cast<std::size_t>(c.size));
  const std::string path = loadFile(bytes);

  if (c.accepted) {
    EXPECT_EQ(state.DataLength, c.size);
    EXPECT_TRUE(heldData() == bytes);
    ASSERT_FALSE(window.log.empty());
    EXPECT_EQ(window.log[0],
              " File " + path + " has been read. ( L: " + std::to_string(c.size) + " ) ");
    // A file with data is described after its read line; an empty one is not.
    if (c.size == 0) {
      EXPECT_EQ(window.log.size(), 1u);
    } else {
      ASSERT_GE(window.log.size(), 2u);
      const char* unit = c.size == 1 ? " byte in " : " bytes in ";
      EXPECT_EQ(window.log[1].rfind(" " + std::to_string(c.size) + unit, 0), 0u)
          << window.log[1];
    }
    return;
  }
  EXPECT_EQ(window.effects,
            Join({{"clear", "open-dialog", "text Label4=File to send: " + path + " "},
                  SwitchAll("disable"),
                  {"error:        File too big !  (max 1.44 MB)  ", "clear"},
                  ResetEffects()}));
  EXPECT_EQ(state.DataLength, 0);
  EXPECT_EQ(state.Progress, 0);
  EXPECT_FALSE(state.SendMode);
  EXPECT_EQ(window.commandControlsEnabled(), std::vector<bool>(7, true));
  // Nothing of the refused file reached the buffer.
  EXPECT_EQ(state.DataBuffer[3], 0);
}

// The largest dump a capture can end with (the limit plus the 7 bytes a last
// chunk of 8 may carry past it) loads back; one byte more does not.
INSTANTIATE_TEST_SUITE_P(Limit, SysExLoadSize,
                         testing::Values(SizeCase{1, true}, SizeCase{1509948, true},
                                         SizeCase{1509949, true}, SizeCase{1509956, true},
                                         SizeCase{1509957, false}, SizeCase{1509965, false}));

// The files of /proc report a size of 0 and still have content: it is read
// to the end of the file, not refused as empty.
TEST_F(SysExLoad, FileThatReportsNoSizeIsReadToItsEnd) {
  const std::string path = "/proc/self/cmdline";  // its content stays while the test runs
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  ASSERT_EQ(st.st_size, 0);
  const Bytes content = ReadBytes(path);
  ASSERT_FALSE(content.empty());
  window.openAnswers.push_back(path);

  Bt_LoadClick(ctx, window);

  EXPECT_EQ(heldData(), content);
  ASSERT_GE(window.log.size(), 2u);
  EXPECT_EQ(window.log[0], " File " + path + " has been read. ( L: " +
                               std::to_string(content.size()) + " ) ");
  EXPECT_EQ(state.Progress, static_cast<long>(content.size()));
  EXPECT_TRUE(state.SendMode);
  EXPECT_EQ(window.commandControlsEnabled(),
            (std::vector<bool>{false, false, false, false, true, true, false}));
}

// Such a file that is longer than the limit is refused like any other, with
// the error box, and nothing of it is kept. A forked child gives itself so
// many memory mappings that its /proc/self/maps outgrows the limit.
TEST_F(SysExLoad, FileThatReportsNoSizeStillMeetsTheLimit) {
  const std::string path = "/proc/self/maps";
  ChildReport report = RunInChild([&](std::vector<std::string>& lines) {
    // Every other page readable: each page is a mapping, and a line.
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t pages = 2 * 20000;
    auto* area = static_cast<uint8_t*>(
        mmap(nullptr, pages * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (area == MAP_FAILED) return std::string("cannot map the pages");
    for (std::size_t i = 0; i < pages; i += 2) {
      if (mprotect(area + i * page, page, PROT_READ) != 0) return std::string("too many mappings");
    }
    if (ReadBytes(path).size() <= static_cast<std::size_t>(MaxDumpLength)) {
      return std::string("/proc/self/maps stays below the limit");
    }
    holdData({1, 2, 3});
    window.openAnswers.push_back(path);
    Bt_LoadClick(ctx, window);
    lines = window.effects;
    lines.push_back("held " + std::to_string(state.DataLength));
    lines.push_back(state.SendMode ? "send mode" : "no send mode");
    return std::string();
  });
  if (!report.skipReason.empty()) GTEST_SKIP() << report.skipReason;

  EXPECT_EQ(report.lines,
            Join({{"clear", "open-dialog", "text Label4=File to send: " + path + " "},
                  SwitchAll("disable"),
                  {"error:        File too big !  (max 1.44 MB)  ", "clear"},
                  ResetEffects(),
                  {"held 0", "no send mode"}}));
}

TEST_F(SysExLoad, ClosedPortOnlyAsksForTheOpenPort) {
  state.PortOpen = false;
  holdData({0xF0, 0x01, 0xF7});
  window.openAnswers.push_back(dir / "never-asked.syx");

  Bt_LoadClick(ctx, window);

  EXPECT_EQ(window.effects,
            (std::vector<std::string>{"clear", "log:  Open port first ! ", "beep"}));
  EXPECT_EQ(heldData(), (Bytes{0xF0, 0x01, 0xF7}));
  EXPECT_FALSE(state.SendMode);
}

// A cancelled dialog changes nothing; a file that cannot be loaded is
// refused with its reason and a beep. Either way the data held before and
// every control stay as they were.
struct NothingCase {
  const char* choice;  // "cancel", or a name in the test's folder
  std::string reason;  // the end of the log line; empty: no line
};

void PrintTo(const NothingCase& c, std::ostream* os) { *os << c.choice; }

class SysExLoadNothing : public SysExLoad, public testing::WithParamInterface<NothingCase> {};

TEST_P(SysExLoadNothing, LeavesDataAndControlsAlone) {
  const NothingCase& c = GetParam();
  const std::string choice = c.choice;
  mkdir((dir / "folder.syx").c_str(), 0755);
  mkfifo((dir / "pipe.syx").c_str(), 0644);
  WriteBytes(dir / "empty.syx", {});
  if (choice != "cancel") window.openAnswers.push_back(dir / choice);
  holdData({0xF0, 0x42, 0xF7});
  state.Progress = 3;

  Bt_LoadClick(ctx, window);

  std::vector<std::string> expected{"clear", "open-dialog"};
  if (!c.reason.empty()) {
    expected.push_back("log:  File " + (dir / choice) + " " + c.reason + " ");
    expected.push_back("beep");
  }
  EXPECT_EQ(window.effects, expected);
  EXPECT_EQ(heldData(), (Bytes{0xF0, 0x42, 0xF7}));
  EXPECT_EQ(state.Progress, 3);
  EXPECT_FALSE(state.SendMode);
  EXPECT_EQ(window.commandControlsEnabled(), std::vector<bool>(7, true));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, SysExLoadNothing,
    testing::Values(NothingCase{"cancel", ""},
                    NothingCase{"missing.syx",
                                std::string("could not be opened: ") + std::strerror(ENOENT)},
                    NothingCase{"folder.syx",
                                std::string("could not be opened: ") + std::strerror(EISDIR)},
                    NothingCase{"pipe.syx", "could not be opened: Not a regular file"},
                    NothingCase{"empty.syx", "could not be loaded: the file is empty"}),
    [](const auto& info) {
      std::string name = info.param.choice;
      return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace files_test

}  // namespace telvano
