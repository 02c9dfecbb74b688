#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#ifdef _WIN32
#include "file_bytes.h"
#else
#include "file_test_support.h"
#endif
#include "commands/settings_mapping.h"
#include "files/settings_file.h"
#include "support/fake_window.h"
#include "support/options_builder.h"

namespace telvano {

namespace files_test {
namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The settings file lives in the folder that is current at start-up, so each
// test starts in a private folder of its own and returns afterwards.
class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  void TearDown() override { std::filesystem::current_path(previous); }

  std::string iniPath() const { return dir / "TELVANO.ini"; }

  std::filesystem::path previous;
  TempFolder dir{"telvano-files"};
  TransferOptions options;
  FakeWindow window;
  SettingsFile settings;

  // The settings go between the file and the options; the window only shows
  // them, and is never asked for a choice.
  SettingsFileTest() { window.choicesOffLimits = true; }
};

// Bytes in, the options and the controls that show them out, and what "Exit"
// then writes again from those options.
struct ReadCase {
  const char* what;
  Bytes in;
  int radioIndex;
  bool virtualCom;
  bool multiBlocks;
  std::string portName;
  Bytes out;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

const std::string kById = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

class SettingsRead : public SettingsFileTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsRead, SetsOptionsAndControlsInOrderAndReadsTheWholeName) {
  const ReadCase& c = GetParam();
  WriteBytes(iniPath(), c.in);
  // Every option the opposite of the file's, so each one must be taken.
  SetWindowConverter(options, !c.virtualCom, c.radioIndex != 1);
  options.multiBlocks = !c.multiBlocks;
  options.portName = "stale";

  ReadSettings(settings, window, options);

  EXPECT_EQ(RtsKept(options), c.radioIndex == 1);
  EXPECT_EQ(UsbChosen(options), c.virtualCom);
  EXPECT_EQ(options.multiBlocks, c.multiBlocks);
  EXPECT_EQ(options.portName, c.portName);
  EXPECT_EQ(window.effects, (std::vector<std::string>{
                                "index RadioGroup1=" + std::to_string(c.radioIndex),
                                std::string("check CheckBox1=") + (c.virtualCom ? "1" : "0"),
                                std::string("check CheckBox2=") + (c.multiBlocks ? "1" : "0")}));

  ASSERT_TRUE(WriteSettings(settings, window, options));
  EXPECT_EQ(ReadBytes(iniPath()), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SettingsRead,
    testing::Values(
        ReadCase{"rts_multi_com3", {0x25, 'C', 'O', 'M', '3', 0x00}, 1, false, true, "COM3",
                 {0x25, 'C', 'O', 'M', '3', 0x00}},
        // Blanks are part of the name: "my port" is not "myport".
        ReadCase{"blanks_kept", {0x27, ' ', 'm', 'y', ' ', 'p', 'o', 'r', 't', 0x00}, 1, true, true,
                 " my port", {0x27, ' ', 'm', 'y', ' ', 'p', 'o', 'r', 't', 0x00}},
        // No terminator: the end of the file ends the name, which is read
        // whole rather than cut after seven bytes.
        ReadCase{"no_terminator", {0x20, 'C', 'O', 'M', '1', '2', '3', '4', '5'}, 0, false, false,
                 "COM12345", Cat({{0x20}, Text("COM12345"), {0x00}})},
        ReadCase{"flags_only", {0x21}, 1, false, false, "", {0x21, 0x00}},
        // Only bits 0 to 2 count; 0xFA has bit 1 alone among them.
        ReadCase{"other_bits_ignored", {0xFA, 'C', 'O', 'M', '1', 0x00}, 0, true, false, "COM1",
                 {0x22, 'C', 'O', 'M', '1', 0x00}},
        ReadCase{"after_terminator_ignored", Cat({{0x24}, Text("COM7"), {0x00}, Text("COM99")}), 0,
                 false, true, "COM7", Cat({{0x24}, Text("COM7"), {0x00}})},
        ReadCase{"device_path", Cat({{0x23}, Text(" /dev/ttyUSB10 "), {0x00}}), 1, true, false,
                 " /dev/ttyUSB10 ", Cat({{0x23}, Text(" /dev/ttyUSB10 "), {0x00}})},
        ReadCase{"by_id_link", Cat({{0x26}, Text(kById), {0x00}}), 0, true, true, kById,
                 Cat({{0x26}, Text(kById), {0x00}})},
        ReadCase{"capacity_exactly", Cat({{0x20}, Bytes(255, 'x'), {0x00}}), 0, false, false,
                 std::string(255, 'x'), Cat({{0x20}, Bytes(255, 'x'), {0x00}})},
        // Never cut to another name: the start-up refuses it whole.
        ReadCase{"beyond_capacity", Cat({{0x20}, Text("  "), Bytes(255, 'y'), Text("zz"), {0x00}}), 0,
                 false, false, "  " + std::string(255, 'y') + "zz",
                 Cat({{0x20}, Text("  "), Bytes(255, 'y'), Text("zz"), {0x00}})}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.what); });

// Options in, the exact bytes of the file out.
struct WriteCase {
  const char* what;
  bool rtsHandshake;
  bool virtualCom;
  bool multiBlocks;
  std::string portName;
  Bytes out;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class SettingsWrite : public SettingsFileTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(SettingsWrite, WritesFlagsNameAndTerminatorOnly) {
  const WriteCase& c = GetParam();
  ReadSettings(settings, window, options);  // no file yet: only the start folder is taken
  ASSERT_TRUE(window.effects.empty());
  // A longer file from an earlier run is replaced, not overwritten in part.
  WriteBytes(iniPath(), Cat({{0x27}, Text("/dev/serial/by-id/some-long-name"), {0x00}}));
  SetWindowConverter(options, c.virtualCom, c.rtsHandshake);
  options.multiBlocks = c.multiBlocks;
  options.portName = c.portName;
  const TransferOptions before = options;

  EXPECT_TRUE(WriteSettings(settings, window, options));

  EXPECT_EQ(ReadBytes(iniPath()), c.out);
  EXPECT_EQ(options, before) << "storing the settings leaves the options alone";
  EXPECT_EQ(window.effects, std::vector<std::string>{"process"});
  EXPECT_EQ(dir.names(), std::vector<std::string>{"TELVANO.ini"});
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SettingsWrite,
    testing::Values(WriteCase{"cts_plain_empty", false, false, false, "", {0x20, 0x00}},
                    WriteCase{"rts_multi_com3", true, false, true, "COM3",
                              {0x25, 'C', 'O', 'M', '3', 0x00}},
                    WriteCase{"all_set", true, true, true, "COM12",
                              {0x27, 'C', 'O', 'M', '1', '2', 0x00}},
                    WriteCase{"virtual_over_cts", false, true, false, "COM1",
                              {0x22, 'C', 'O', 'M', '1', 0x00}}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.what); });

TEST_F(SettingsFileTest, MissingOrEmptyFileKeepsTheDesignedState) {
  options.multiBlocks = true;
  options.portName = "ttyUSB2";
  const TransferOptions before = options;
  ReadSettings(settings, window, options);
  WriteBytes(iniPath(), {});
  ReadSettings(settings, window, options);

  EXPECT_TRUE(window.effects.empty());
  EXPECT_EQ(options, before);
}

TEST_F(SettingsFileTest, ExitWritesWhereStartUpRead) {
  WriteBytes(iniPath(), {0x21, 'C', 'O', 'M', '4', 0x00});
  ReadSettings(settings, window, options);
  const std::string startFolder = std::filesystem::current_path().string();
  EXPECT_EQ(settings.startDirectory(), startFolder);

  TempFolder elsewhere{"telvano-files"};
  std::filesystem::current_path(elsewhere.path());
  options.portName = "COM5";
  ASSERT_TRUE(WriteSettings(settings, window, options));

  EXPECT_EQ(ReadBytes(iniPath()), (Bytes{0x21, 'C', 'O', 'M', '5', 0x00}));
  EXPECT_TRUE(elsewhere.names().empty());
}

#ifndef _WIN32
// A write that runs out of room half-way must not damage the file of the last
// run: the tool would then start with another port or other options. (The
// small file system is a Linux mount; Windows has its own test of a failed
// replace in win32/.)
TEST_F(SettingsFileTest, FailedWriteLeavesTheOldFile) {
  const Bytes old = {0x25, 'C', 'O', 'M', '3', 0x00};
  ChildReport report = RunInChild([&](std::vector<std::string>& lines) {
    std::string reason = MountSmallTmpfs(dir.path(), 16);
    if (!reason.empty()) return reason;
    // Enter the new file system, which now hides the test's folder.
    std::filesystem::current_path(dir.path());
    WriteBytes(iniPath(), old);
    ReadSettings(settings, window, options);
    options.portName = std::string(64 * 1024, 'x');
    const std::size_t before = window.effects.size();
    lines.push_back(WriteSettings(settings, window, options) ? "written" : "not written");
    lines.push_back(ReadBytes(iniPath()) == old ? "old file intact" : "old file changed");
    lines.push_back(std::to_string(dir.names().size()) + " file(s)");
    lines.push_back(std::to_string(window.effects.size() - before) + " effect(s)");
    return std::string();
  });
  if (!report.skipReason.empty()) GTEST_SKIP() << report.skipReason;

  EXPECT_EQ(report.lines, (std::vector<std::string>{"not written", "old file intact", "1 file(s)",
                                                    "0 effect(s)"}));
}
#endif

TEST_F(SettingsFileTest, FolderInTheWayIsNotWrittenAndNotReported) {
  ReadSettings(settings, window, options);
  std::filesystem::create_directory(iniPath());
  options.portName = "COM2";

  EXPECT_FALSE(WriteSettings(settings, window, options));
  EXPECT_TRUE(window.effects.empty());
  EXPECT_EQ(dir.names(), std::vector<std::string>{"TELVANO.ini"});
}

}  // namespace
}  // namespace files_test

}  // namespace telvano
