// The built telvano-cli against the simulated synthesizer on a
// pseudo-terminal: what it captures and writes, byte for byte, and the exit
// status of every way a run can end.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_process.h"
#include "cli/exit_status.h"
#include "files/settings_file.h"
#include "support/pty_pair.h"
#include "support/sysex_dumps.h"
#include "support/sim_process.h"
#include "support/temp_folder.h"
#include "sysex/sysex_summary.h"

namespace telvano {

namespace {

using sim_kit::field;
using sim_kit::SimProcess;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What the tool keeps of what the simulator sent: everything but clock (F8)
// and active sensing (FE).
Bytes WithoutClockAndSensing(const Bytes& sent) {
  Bytes kept;
  for (uint8_t b : sent) {
    if (b != 0xF8 && b != 0xFE) kept.push_back(b);
  }
  return kept;
}

Bytes Dump(std::initializer_list<int> sizes) { return DumpOfBlocks(sizes); }

class CliFlows : public ::testing::Test {
 protected:
  TempFolder folder{"telvano-cli"};
  std::unique_ptr<SimProcess> sim;
  std::string port;

  fs::path file(const std::string& name) const { return folder.path() / name; }

  void startSim(const std::vector<std::string>& args) {
    sim = std::make_unique<SimProcess>(args);
    ASSERT_TRUE(sim->started());
    port = sim->port();
    ASSERT_FALSE(port.empty());
  }

  std::unique_ptr<CliProcess> cli(std::vector<std::string> args) {
    return std::make_unique<CliProcess>(args, folder.path());
  }

  // The port and the converter on every command: the simulator is a
  // pseudo-terminal, which takes any speed.
  std::vector<std::string> onPort(std::vector<std::string> args) {
    args.insert(args.begin() + 1, {"-p", port, "-c", "usb"});
    return args;
  }
};

TEST_F(CliFlows, SingleBlockDumpIsSavedAsSentWithoutClockAndSensing) {
  startSim({"--blocks", "1", "--block-size", "4000", "--rate", "10x", "--clock", "--sensing",
            "--save-sent", file("sent.syx").string(), "--dump-after", "0.8"});
  auto run = cli(onPort({"dump", "-o", "dump.syx"}));
  ASSERT_EQ(run->wait(), kExitDone) << run->err();
  const Bytes sent = ReadFile(file("sent.syx"));
  const Bytes expected = WithoutClockAndSensing(sent);
  ASSERT_EQ(expected.size(), 4000u);
  ASSERT_GT(sent.size(), expected.size()) << "the line carried clock bytes to drop";
  EXPECT_EQ(ReadFile(file("dump.syx")), expected);
  EXPECT_NE(run->err().find("File dump.syx has been saved."), std::string::npos) << run->err();
  EXPECT_TRUE(run->out().empty()) << "messages never go to standard output";
  EXPECT_EQ(sim->line_starting("link: closed"), std::optional<std::string>("link: closed exclusive=0"));
}

TEST_F(CliFlows, MultiBlockDumpEndsAfterSilenceAndIsSavedWhole) {
  startSim({"--blocks", "4", "--block-size", "1500", "--gap-ms", "300", "--rate", "10x", "--clock",
            "--save-sent", file("sent.syx").string(), "--dump-after", "0.8"});
  auto run = cli(onPort({"dump", "--multi", "-o", "dump.syx"}));
  ASSERT_EQ(run->wait(), kExitDone) << run->err();
  EXPECT_EQ(ReadFile(file("dump.syx")), WithoutClockAndSensing(ReadFile(file("sent.syx"))));
  EXPECT_NE(run->err().find("6000 bytes in 4 blocks"), std::string::npos) << run->err();
}

TEST_F(CliFlows, DumpToAPipeHoldsTheDumpAlone) {
  startSim({"--blocks", "1", "--block-size", "2000", "--rate", "10x", "--sensing", "--save-sent",
            file("sent.syx").string(), "--dump-after", "0.8"});
  auto run = cli(onPort({"dump", "-o", "-"}));
  ASSERT_EQ(run->wait(), kExitDone) << run->err();
  EXPECT_EQ(run->out(), WithoutClockAndSensing(ReadFile(file("sent.syx"))));
}

TEST_F(CliFlows, RequestedDumpIsCapturedWhole) {
  startSim({"--answer", "F0 43 20 09 F7", "--blocks", "2", "--block-size", "800", "--gap-ms", "100",
            "--rate", "10x", "--clock", "--save-sent", file("sent.syx").string()});
  auto run = cli(onPort({"dump", "--multi", "--request", "F0 43 20 09 F7", "-o", "dump.syx"}));
  ASSERT_EQ(run->wait(), kExitDone) << run->err();
  const Bytes expected = WithoutClockAndSensing(ReadFile(file("sent.syx")));
  ASSERT_EQ(expected.size(), 1600u);
  EXPECT_EQ(ReadFile(file("dump.syx")), expected);
}

TEST_F(CliFlows, PortAndConverterComeFromTheWindowsSettingsWhichStayAsTheyWere) {
  startSim({"--blocks", "1", "--block-size", "500", "--rate", "10x", "--save-sent",
            file("sent.syx").string(), "--dump-after", "0.8"});
  Settings stored;
  stored.converter = ConverterType::VirtualCom;
  stored.portName = port;
  const fs::path settings = folder.path() / "config" / "telvano" / SettingsFile::kFileName;
  fs::create_directories(settings.parent_path());
  WriteFile(settings, EncodeSettings(stored));
  auto run = cli({"dump", "-o", "dump.syx"});
  ASSERT_EQ(run->wait(), kExitDone) << run->err();
  EXPECT_EQ(ReadFile(file("dump.syx")), ReadFile(file("sent.syx")));
  EXPECT_EQ(ReadFile(settings), EncodeSettings(stored)) << "the command line never writes it";
}

TEST_F(CliFlows, NoPortAnywhereIsAUsageError) {
  auto run = cli({"dump", "-o", "dump.syx"});
  EXPECT_EQ(run->wait(), kExitUsage);
  EXPECT_NE(run->err().find("no port"), std::string::npos) << run->err();
}

TEST_F(CliFlows, BytesThatAreNotSysExAreRefusedBeforeThePortIsLookedFor) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"send", "F0", "12"}, {"send", "90", "3C", "7F"},
        {"send", "F0", "4G", "F7"}, {"dump", "-o", "x.syx", "--request", "F0 43 20"}}) {
    auto run = cli(args);
    EXPECT_EQ(run->wait(), kExitUsage) << ::testing::PrintToString(args);
    EXPECT_EQ(run->err().find("no port"), std::string::npos) << run->err();
  }
}

TEST_F(CliFlows, ExistingFileIsKeptWithoutForce) {
  WriteFile(file("dump.syx"), {1, 2, 3});
  auto run = cli({"dump", "-p", "/dev/telvano-no-such-port", "-o", "dump.syx"});
  EXPECT_EQ(run->wait(), kExitFileFailed) << run->err();
  EXPECT_EQ(ReadFile(file("dump.syx")), (Bytes{1, 2, 3}));
}

TEST_F(CliFlows, WrittenFileIsReceivedByteForByte) {
  WriteFile(file("patch.syx"), Dump({1000, 2500, 40}));
  startSim({"--expect", file("patch.syx").string(), "--idle-ms", "700"});
  auto run = cli(onPort({"write", "--multi", "patch.syx"}));
  ASSERT_EQ(run->wait(), kExitDone) << run->err();
  const auto received = sim->line_starting("received:");
  ASSERT_TRUE(received) << ::testing::PrintToString(sim->lines());
  EXPECT_EQ(field(*received, "bytes"), "3540");
  EXPECT_EQ(field(*received, "blocks"), "3");
  EXPECT_EQ(sim->line_starting("compare:"), std::optional<std::string>("compare: match"));
  EXPECT_NE(run->err().find("Memory bulk loading completed."), std::string::npos);
}

// A slow instrument drops a block that starts too soon after the previous
// one: back to back it loses blocks, with --pause it takes them all. The
// pause is three times the instrument's gap, so that a loaded machine, late
// to read a block's end, does not make the gap look short.
TEST_F(CliFlows, ASlowSynthesizerLosesBlocksUnlessTheWritePausesAfterEach) {
  WriteFile(file("patch.syx"), Dump({300, 300, 300, 300, 300}));
  startSim({"--min-gap-ms", "50", "--expect", file("patch.syx").string(), "--idle-ms", "700"});

  auto hurried = cli(onPort({"write", "--multi", "patch.syx"}));
  ASSERT_EQ(hurried->wait(), kExitDone) << hurried->err();
  ASSERT_TRUE(sim->line_starting("received:")) << ::testing::PrintToString(sim->lines());
  const auto lost = sim->line_starting("dropped:");
  ASSERT_TRUE(lost);
  EXPECT_NE(field(*lost, "blocks"), "0");
  EXPECT_NE(sim->line_starting("compare:"), std::optional<std::string>("compare: match"));

  auto paced = cli(onPort({"write", "--multi", "--pause", "150", "patch.syx"}));
  ASSERT_EQ(paced->wait(), kExitDone) << paced->err();
  const auto received = sim->line_starting("received:");
  ASSERT_TRUE(received) << ::testing::PrintToString(sim->lines());
  EXPECT_EQ(field(*received, "blocks"), "5");
  EXPECT_EQ(sim->line_starting("dropped:"), std::optional<std::string>("dropped: blocks=0"));
  EXPECT_EQ(sim->line_starting("compare:"), std::optional<std::string>("compare: match"));
  EXPECT_NE(paced->err().find("5 blocks sent, 150 ms pause after each"), std::string::npos)
      << paced->err();
}

// An instrument with a 16-byte input buffer loses most of a write that goes
// as fast as the line takes it, and the check after the write says so; paced
// in 16-byte chunks with 80 ms after each, the same write is stored whole
// and verified. The buffer empties in 16 ms, well inside the delay, so that
// a loaded machine that reads a chunk late does not make two chunks one.
TEST_F(CliFlows, VerifyFindsWhatASmallBufferLostAndPassesOnceTheWriteIsPaced) {
  const Bytes bank = Dump({60, 70, 80});
  WriteFile(file("bank.syx"), bank);
  startSim({"--buffer", "16", "--buffer-rate", "1000", "--answer-memory", "F0 43 20 09 F7",
            "--idle-ms", "5000"});
  const std::vector<std::string> verify = {"--verify", "--request", "F0 43 20 09 F7",
                                           "--timeout", "3"};

  std::vector<std::string> hurriedArgs = {"write", "--multi"};
  hurriedArgs.insert(hurriedArgs.end(), verify.begin(), verify.end());
  hurriedArgs.push_back("bank.syx");
  auto hurried = cli(onPort(hurriedArgs));
  ASSERT_EQ(hurried->wait(), kExitDiffers) << hurried->err();
  EXPECT_NE(hurried->err().find("Not verified:"), std::string::npos) << hurried->err();
  EXPECT_NE(hurried->err().find("Block 1 "), std::string::npos) << hurried->err();
  const auto overrun = sim->line_starting("overrun:");
  ASSERT_TRUE(overrun) << ::testing::PrintToString(sim->lines());
  // The answer is kept beside the file for the user to look at.
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    if (entry.path().filename().string().starts_with("bank.verify-")) kept.push_back(entry.path());
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(ReadFile(kept.front()), bank);
  EXPECT_NE(hurried->err().find(kept.front().filename().string()), std::string::npos);

  std::vector<std::string> pacedArgs = {"write", "--multi", "--chunk", "16", "--chunk-delay", "80"};
  pacedArgs.insert(pacedArgs.end(), verify.begin(), verify.end());
  pacedArgs.push_back("bank.syx");
  auto paced = cli(onPort(pacedArgs));
  ASSERT_EQ(paced->wait(std::chrono::seconds(30)), kExitDone) << paced->err();
  EXPECT_NE(paced->err().find("Verified: the synthesizer holds the 3 blocks written."),
            std::string::npos)
      << paced->err();
  EXPECT_NE(paced->err().find("Chunks of up to 16 bytes, 80 ms after each"), std::string::npos);
}

// Memory protect: the write goes out, nothing is stored, and the check names
// every block.
TEST_F(CliFlows, VerifyNamesEveryBlockOfAProtectedMemory) {
  WriteFile(file("bank.syx"), Dump({60, 70, 80}));
  startSim({"--protect", "--sizes", "60,70,80", "--answer-memory", "F0 43 20 09 F7", "--idle-ms",
            "5000"});
  auto run = cli(onPort({"write", "--multi", "--verify", "--request", "F0 43 20 09 F7",
                         "--timeout", "3", "bank.syx"}));
  ASSERT_EQ(run->wait(), kExitDiffers) << run->err();
  for (const char* block : {"Block 1 differs", "Block 2 differs", "Block 3 differs"}) {
    EXPECT_NE(run->err().find(block), std::string::npos) << block << "\n" << run->err();
  }
  EXPECT_NE(run->err().find("differs from what was written in 3 blocks (3 written, 3 answered)"), std::string::npos) << run->err();
  EXPECT_TRUE(sim->line_starting("memory: protected"));
}

// An instrument that does not answer the request: the write went out, the
// check could not be made.
TEST_F(CliFlows, VerifyWithoutAnAnswerSaysTheWriteWentOut) {
  WriteFile(file("bank.syx"), Dump({60, 70}));
  startSim({"--expect", file("bank.syx").string(), "--idle-ms", "5000"});
  auto run = cli(onPort({"write", "--multi", "--verify", "--request", "F0 43 20 09 F7",
                         "--timeout", "1", "bank.syx"}));
  ASSERT_EQ(run->wait(), kExitTimedOut) << run->err();
  EXPECT_NE(run->err().find("Memory bulk loading completed."), std::string::npos);
  EXPECT_NE(run->err().find("could not be verified"), std::string::npos) << run->err();
}

TEST_F(CliFlows, VerifyNeedsARequestAndARequestNeedsVerify) {
  WriteFile(file("bank.syx"), Dump({60}));
  auto noRequest = cli({"write", "-p", "/dev/null", "--verify", "bank.syx"});
  EXPECT_EQ(noRequest->wait(), kExitUsage);
  EXPECT_NE(noRequest->err().find("--verify needs --request"), std::string::npos);
  auto noVerify = cli({"write", "-p", "/dev/null", "--request", "F0 43 20 09 F7", "bank.syx"});
  EXPECT_EQ(noVerify->wait(), kExitUsage);
  for (const char* chunk : {"0", "129"}) {
    auto badChunk = cli({"write", "-p", "/dev/null", "--chunk", chunk, "bank.syx"});
    EXPECT_EQ(badChunk->wait(), kExitUsage) << chunk;
  }
  auto badDelay = cli({"write", "-p", "/dev/null", "--chunk-delay", "1001", "bank.syx"});
  EXPECT_EQ(badDelay->wait(), kExitUsage);
}

TEST_F(CliFlows, CompareReportsEachDifferingBlockOffline) {
  const Bytes a = Dump({60, 70, 80});
  Bytes b = a;
  b[60 + 10] ^= 0x01;  // block 2, byte 10
  WriteFile(file("a.syx"), a);
  WriteFile(file("b.syx"), b);
  WriteFile(file("c.syx"), a);
  auto same = cli({"compare", "a.syx", "c.syx"});
  ASSERT_EQ(same->wait(), kExitDone) << same->err();
  const std::vector<uint8_t> sameOut = same->out();
  EXPECT_EQ(std::string(sameOut.begin(), sameOut.end()), "a.syx and c.syx hold the same 3 blocks.\n");
  auto differ = cli({"compare", "a.syx", "b.syx"});
  ASSERT_EQ(differ->wait(), kExitDiffers) << differ->err();
  const std::vector<uint8_t> out = differ->out();
  const std::string text(out.begin(), out.end());
  EXPECT_NE(text.find("Block 2 differs from byte 10 on"), std::string::npos) << text;
  EXPECT_NE(text.find("differ: 1 of 3 blocks."), std::string::npos) << text;
  auto missing = cli({"compare", "a.syx", "nothing.syx"});
  EXPECT_EQ(missing->wait(), kExitFileFailed);
  EXPECT_NE(missing->err().find("nothing.syx"), std::string::npos) << missing->err();
}

TEST_F(CliFlows, DoubtfulFileIsWrittenOnlyWithYes) {
  // The first block ends without its F7: a new F0 cuts it short.
  Bytes data = Dump({300, 200});
  data.erase(data.begin() + 299);
  WriteFile(file("cut.syx"), data);
  startSim({"--save-received", file("got.bin").string(), "--idle-ms", "1000"});

  auto refused = cli(onPort({"write", "--multi", "cut.syx"}));
  EXPECT_EQ(refused->wait(), kExitDoubtful) << refused->err();
  EXPECT_NE(refused->err().find("--yes"), std::string::npos) << refused->err();
  EXPECT_FALSE(sim->line_starting("received:", sim_kit::deadline_in(milliseconds(1200))))
      << "nothing may reach the synthesizer";

  auto confirmed = cli(onPort({"write", "--multi", "--yes", "cut.syx"}));
  EXPECT_EQ(confirmed->wait(), kExitDone) << confirmed->err();
  ASSERT_TRUE(sim->line_starting("received:")) << ::testing::PrintToString(sim->lines())
                                               << confirmed->err();
  EXPECT_EQ(ReadFile(file("got.bin")), data) << ReadFile(file("got.bin")).size() << " "
                                             << ::testing::PrintToString(sim->lines());
}

TEST_F(CliFlows, InterruptedWriteStopsAndSaysHowFarItGot) {
  std::initializer_list<int> sizes = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
  Bytes data;
  for (int i = 0; i < 40; ++i) {
    const Bytes part = Dump(sizes);
    data.insert(data.end(), part.begin(), part.end());
  }
  WriteFile(file("big.syx"), data);
  startSim({"--idle-ms", "500"});
  auto run = cli(onPort({"write", "--multi", "big.syx"}));
  ASSERT_TRUE(sim->line_starting("link: open"));
  // A synthesizer that stops reading: the line fills up and the write waits
  // for its chunk to leave, as behind a converter that holds CTS.
  sim->signal(SIGSTOP);
  std::this_thread::sleep_for(milliseconds(1000));
  run->signal(SIGINT);
  const int status = run->wait();
  sim->signal(SIGCONT);
  EXPECT_EQ(status, kExitInterrupted) << run->err();
  EXPECT_NE(run->err().find("Memory write incomplete:"), std::string::npos) << run->err();
  EXPECT_EQ(run->err().find("Memory bulk loading completed."), std::string::npos) << run->err();
  const auto received = sim->line_starting("received:");
  ASSERT_TRUE(received);
  EXPECT_LT(std::stol(field(*received, "bytes")), static_cast<long>(data.size()));
}

TEST_F(CliFlows, CheckDescribesFilesAndFailsOnABlockCutShort) {
  WriteFile(file("good.syx"), Dump({100, 50}));
  Bytes cut = Dump({100});
  cut.pop_back();
  WriteFile(file("cut.syx"), cut);

  auto good = cli({"check", "good.syx"});
  EXPECT_EQ(good->wait(), kExitDone) << good->err();
  const Bytes goodBytes = good->out();
  const std::string goodOut(goodBytes.begin(), goodBytes.end());
  EXPECT_NE(goodOut.find("good.syx: 150 bytes"), std::string::npos) << goodOut;
  EXPECT_NE(goodOut.find("in 2 blocks"), std::string::npos) << goodOut;

  auto both = cli({"check", "good.syx", "cut.syx"});
  EXPECT_EQ(both->wait(), kExitDoubtful);
  const Bytes bothBytes = both->out();
  const std::string bothOut(bothBytes.begin(), bothBytes.end());
  EXPECT_NE(bothOut.find("cut.syx: 99 bytes"), std::string::npos) << bothOut;

  EXPECT_EQ(cli({"check", "missing.syx"})->wait(), kExitFileFailed);
}

TEST_F(CliFlows, SentSysExHasItsChecksumFilledIn) {
  startSim({"--save-received", file("got.bin").string(), "--idle-ms", "400"});
  auto run = cli(onPort({"send", "F0 41 10 42 12", "40007F00", "??", "F7"}));
  ASSERT_EQ(run->wait(), kExitDone) << run->err();
  ASSERT_TRUE(sim->line_starting("received:"));
  EXPECT_EQ(ReadFile(file("got.bin")),
            (Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}));
}

TEST_F(CliFlows, InterruptedChordStillSendsItsNoteOff) {
  startSim({"--save-received", file("got.bin").string(), "--idle-ms", "1500"});
  auto run = cli(onPort({"send", "--chord"}));
  ASSERT_TRUE(sim->line_starting("link: open"));
  // The Note On goes out about 200 ms after the open; the chord would last
  // two seconds more.
  std::this_thread::sleep_for(milliseconds(900));
  run->signal(SIGINT);
  EXPECT_EQ(run->wait(), kExitInterrupted) << run->err();
  ASSERT_TRUE(sim->line_starting("received:"));
  EXPECT_EQ(ReadFile(file("got.bin")),
            (Bytes{0xFC, 0xC0, 0x00, 0x90, 0x3C, 0x7F, 0x40, 0x7F, 0x43, 0x7F, 0x80, 0x3C, 0x50,
                   0x40, 0x50, 0x43, 0x50}));
  // The port was closed before the quiet time ended the report.
  const auto& lines = sim->lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "link: closed exclusive=0"), lines.end());
}

TEST_F(CliFlows, MonitorShowsIncomingBytesUntilInterrupted) {
  startSim({"--blocks", "1", "--block-size", "40", "--rate", "10x", "--sensing", "--save-sent",
            file("sent.syx").string(), "--dump-after", "0.8"});
  auto run = cli(onPort({"monitor"}));
  ASSERT_TRUE(sim->line_starting("sent:"));
  std::this_thread::sleep_for(milliseconds(300));
  run->signal(SIGINT);
  EXPECT_EQ(run->wait(), kExitInterrupted) << run->err();
  // Lines such as "> F0  12  34": every byte but clock and sensing, in order.
  Bytes shown;
  const Bytes out = run->out();
  std::istringstream lines(std::string(out.begin(), out.end()));
  for (std::string line; std::getline(lines, line);) {
    ASSERT_TRUE(line.starts_with("> ")) << line;
    std::istringstream words(line.substr(2));
    for (std::string word; words >> word;) shown.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
  }
  EXPECT_EQ(shown, WithoutClockAndSensing(ReadFile(file("sent.syx"))));
}

TEST_F(CliFlows, MissingPortFailsWithTheWindowsReason) {
  auto run = cli({"dump", "-p", "/dev/telvano-no-such-port", "-o", "dump.syx"});
  EXPECT_EQ(run->wait(), kExitPortFailed);
  EXPECT_NE(run->err().find("Port opening error !"), std::string::npos) << run->err();
  EXPECT_NE(run->err().find("/dev/telvano-no-such-port: no such device"), std::string::npos)
      << run->err();
  EXPECT_FALSE(fs::exists(file("dump.syx")));
}

TEST_F(CliFlows, BusyPortFailsAndSaysWhoHoldsIt) {
  PtyPair pty;
  const int other = open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
  auto run = cli({"send", "-p", pty.path(), "-c", "usb", "--chord"});
  EXPECT_EQ(run->wait(), kExitPortFailed);
  EXPECT_NE(run->err().find("in use by another program"), std::string::npos) << run->err();
  ioctl(other, TIOCNXCL);
  close(other);
}

// A multi-block dump at MIDI speed: 3000-byte blocks take about a second
// each, so the dump is in its second block when it is cut off.
class CutDump : public CliFlows {
 protected:
  std::unique_ptr<CliProcess> run;

  void startCutDump() {
    startSim({"--blocks", "3", "--block-size", "3000", "--gap-ms", "100", "--rate", "midi",
              "--dump-after", "0.8"});
    run = cli(onPort({"dump", "--multi", "-o", "dump.syx"}));
    ASSERT_TRUE(sim->line_starting("dump: start"));
    std::this_thread::sleep_for(milliseconds(1500));
  }

  // The file holds whole blocks only: the first (a lost link ends the
  // capture at once) or, after an interrupt, also one that the line
  // delivered whole while the capture took its last bytes.
  void expectCompleteBlocksKept(int mostBlocks = 1) {
    const Bytes kept = ReadFile(file("dump.syx"));
    ASSERT_EQ(kept.size() % 3000, 0u) << run->err();
    const int blocks = static_cast<int>(kept.size() / 3000);
    ASSERT_GE(blocks, 1) << run->err();
    ASSERT_LE(blocks, mostBlocks) << run->err();
    const SysexSummary summary = SummarizeSysex(kept.data(), kept.size());
    EXPECT_EQ(summary.blocks, blocks);
    EXPECT_EQ(summary.cutShortCount, 0);
    EXPECT_TRUE(summary.startsWithF0);
    EXPECT_NE(run->err().find("Memory dump incomplete: " + std::to_string(kept.size()) +
                              " bytes kept, last block cut off"),
              std::string::npos)
        << run->err();
  }
};

TEST_F(CutDump, LostLinkKeepsTheCompleteBlocks) {
  startCutDump();
  sim->signal(SIGKILL);
  EXPECT_EQ(run->wait(), kExitLinkLost) << run->err();
  expectCompleteBlocksKept();
  EXPECT_NE(run->err().find("Connection lost: " + port), std::string::npos) << run->err();
}

TEST_F(CutDump, InterruptKeepsTheCompleteBlocksAndReleasesThePort) {
  startCutDump();
  run->signal(SIGINT);
  EXPECT_EQ(run->wait(), kExitInterrupted) << run->err();
  expectCompleteBlocksKept(2);
  EXPECT_EQ(sim->line_starting("link: closed"), std::optional<std::string>("link: closed exclusive=0"));
}

TEST_F(CutDump, InterruptKeepsTheCompleteBlocksOnStandardOutput) {
  startSim({"--blocks", "3", "--block-size", "3000", "--gap-ms", "100", "--rate", "midi",
            "--dump-after", "0.8"});
  run = cli(onPort({"dump", "--multi", "-o", "-"}));
  ASSERT_TRUE(sim->line_starting("dump: start"));
  std::this_thread::sleep_for(milliseconds(1500));
  run->signal(SIGINT);
  EXPECT_EQ(run->wait(), kExitInterrupted) << run->err();
  const Bytes out = run->out();
  ASSERT_FALSE(out.empty()) << run->err();
  EXPECT_EQ(out.size() % 3000, 0u);
  EXPECT_EQ(SummarizeSysex(out.data(), out.size()).cutShortCount, 0);
  EXPECT_NE(run->err().find("Written to standard output"), std::string::npos) << run->err();
}

TEST_F(CliFlows, InterruptBeforeAnyCompleteBlockWritesNoFile) {
  startSim({"--blocks", "1", "--block-size", "9000", "--rate", "midi", "--dump-after", "0.8"});
  auto run = cli(onPort({"dump", "-o", "dump.syx"}));
  ASSERT_TRUE(sim->line_starting("dump: start"));
  std::this_thread::sleep_for(milliseconds(600));
  run->signal(SIGTERM);
  EXPECT_EQ(run->wait(), kExitInterrupted) << run->err();
  EXPECT_FALSE(fs::exists(file("dump.syx")));
  EXPECT_NE(run->err().find("nothing was written"), std::string::npos) << run->err();
}

TEST_F(CliFlows, TimeoutEndsAWaitForNothing) {
  startSim({"--blocks", "1", "--block-size", "100"});
  auto run = cli(onPort({"dump", "--timeout", "0.8", "-o", "dump.syx"}));
  EXPECT_EQ(run->wait(), kExitTimedOut) << run->err();
  EXPECT_FALSE(fs::exists(file("dump.syx")));
  EXPECT_NE(run->err().find("Nothing arrived within 0.8 s."), std::string::npos) << run->err();
}

// A peer of the test's own on a pseudo-terminal, for the line's misdeeds
// that the simulator does not commit: a block that never ends, a dump past
// the buffer, an end that does not read.
class PtyPeer : public CliFlows {
 protected:
  PtyPair pty;

  std::unique_ptr<CliProcess> cliOnPty(std::vector<std::string> args,
                                       CliProcess::Output output = CliProcess::Output::File) {
    args.insert(args.begin() + 1, {"-p", pty.path(), "-c", "usb"});
    return std::make_unique<CliProcess>(args, folder.path(), output);
  }

  // Until the capture is armed (the port open, its settling time over):
  // bytes before that are dropped, as the window drops them.
  static void awaitArmed(const CliProcess& run) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (run.err().find("Run the Bulk Memory Dump function") == std::string::npos &&
           std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(milliseconds(20));
    }
  }
};

// --timeout bounds silence inside a block too: an F7 that never comes.
TEST_F(PtyPeer, TimeoutEndsABlockThatNeverEnds) {
  auto run = cliOnPty({"dump", "--timeout", "1", "-o", "dump.syx"});
  awaitArmed(*run);
  ASSERT_TRUE(pty.write({0xF0, 0x43, 0x00, 0x09, 0x20, 0x00}));
  EXPECT_EQ(run->wait(milliseconds(10000)), kExitTimedOut) << run->err();
  EXPECT_FALSE(fs::exists(file("dump.syx")));
  EXPECT_NE(run->err().find("Nothing more arrived within 1 s."), std::string::npos) << run->err();
}

// The bytes of a block that arrived whole are still in the engine's read
// when the interrupt comes: they are taken before the capture is cut.
TEST_F(PtyPeer, InterruptRightAfterAWholeBlockKeepsIt) {
  for (int sig : {SIGINT, SIGTERM}) {
    const Bytes block = Dump({100});
    auto run = cliOnPty({"dump", "-q", "--force", "-o", "dump.syx"});
    awaitArmed(*run);
    ASSERT_TRUE(pty.write(block));
    std::this_thread::sleep_for(milliseconds(40));
    run->signal(sig);
    EXPECT_EQ(run->wait(), kExitInterrupted) << run->err();
    EXPECT_EQ(ReadFile(file("dump.syx")), block) << sig << run->err();
  }
}

// Past 1.44 MB nothing is kept: a status of its own says so, and what comes
// after the overload does not flood standard error.
TEST_F(PtyPeer, OverloadEndsWithItsOwnStatusAndNoFlood) {
  Bytes data = Dump({1600000});
  // Bytes behind the overload, the kind the monitor would show.
  for (int i = 0; i < 20000; ++i) data.push_back(static_cast<uint8_t>(i % 0x70));
  auto run = cliOnPty({"dump", "--multi", "-o", "dump.syx"});
  awaitArmed(*run);
  // Up to the limit the tool reads all, however slowly; behind it the write
  // may stall once the tool has stopped reading, and need not end.
  const auto limit = data.begin() + 1500000;
  ASSERT_TRUE(pty.write(Bytes(data.begin(), limit), milliseconds(60000)));
  (void)pty.write(Bytes(limit, data.end()), milliseconds(2000));
  EXPECT_EQ(run->wait(), kExitOverloaded) << run->err().substr(0, 2000);
  EXPECT_FALSE(fs::exists(file("dump.syx")));
  EXPECT_NE(run->err().find("nothing was written"), std::string::npos)
      << run->err().substr(0, 2000);
  EXPECT_LT(run->err().size(), 2000u) << run->err().substr(0, 2000);
}

// A peer that does not read: a write that makes no progress gives up after
// --timeout with its own status and says how far it got.
TEST_F(PtyPeer, WriteToAPeerThatDoesNotReadGivesUp) {
  WriteFile(file("big.syx"), Dump({100000, 100000, 100000}));
  auto run = cliOnPty({"write", "--multi", "--timeout", "1", "big.syx"});
  EXPECT_EQ(run->wait(milliseconds(15000)), kExitNotSent) << run->err();
  EXPECT_NE(run->err().find("No byte left the computer for 1 s"), std::string::npos) << run->err();
  EXPECT_NE(run->err().find("Memory write incomplete:"), std::string::npos) << run->err();
}

// send: only bytes that left the computer count as sent; a peer that does
// not read leaves them in the port.
TEST_F(PtyPeer, SendWhoseBytesDoNotLeaveFails) {
  std::vector<std::string> args{"send", "--timeout", "1", "F0"};
  for (int part = 0; part < 4; ++part) args.push_back(std::string(100000, '1'));
  args.push_back("F7");
  auto run = cliOnPty(args);
  EXPECT_EQ(run->wait(milliseconds(20000)), kExitNotSent) << run->err().substr(0, 2000);
  // The line fills; a chunk then waits for the one before it and is refused
  // as the port is busy.
  EXPECT_NE(run->err().find("Not sent, the port was busy"), std::string::npos)
      << run->err().substr(0, 2000);
}

// A reader that stopped reading must not hold the run, nor the port: a
// signal ends it, and the dump is kept in a file.
TEST_F(PtyPeer, SignalEndsADumpBlockedOnStandardOutput) {
  const Bytes data = Dump({200000});
  auto run = cliOnPty({"dump", "-q", "-o", "-"}, CliProcess::Output::UnreadPipe);
  awaitArmed(*run);
  ASSERT_TRUE(pty.write(data, milliseconds(8000)));
  std::this_thread::sleep_for(milliseconds(1000));
  run->signal(SIGTERM);
  EXPECT_EQ(run->wait(milliseconds(8000)), kExitInterrupted) << run->err();
  EXPECT_NE(run->err().find("is kept in"), std::string::npos) << run->err();
}

// Everything that can be known about -o is checked before the port opens;
// only an existing file suggests --force.
TEST_F(CliFlows, UnusableOutputIsRefusedBeforeThePortOpens) {
  fs::create_directories(file("folder"));
  ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);
  WriteFile(file("there.syx"), {1, 2, 3});
  struct Case {
    std::vector<std::string> output;
    bool suggestsForce;
  };
  const Case table[] = {
      {{"-o", "missing/dump.syx"}, false},
      {{"-o", "folder"}, false},
      {{"--force", "-o", "folder"}, false},
      {{"--force", "-o", "fifo"}, false},
      {{"-o", ""}, false},
      {{"-o", "there.syx"}, true},
  };
  for (const Case& c : table) {
    std::vector<std::string> args{"dump", "-p", "/dev/telvano-no-such-port", "-c", "usb"};
    args.insert(args.end(), c.output.begin(), c.output.end());
    auto run = cli(args);
    EXPECT_EQ(run->wait(), kExitFileFailed) << ::testing::PrintToString(c.output) << run->err();
    EXPECT_EQ(run->err().find("Port opening error"), std::string::npos) << run->err();
    EXPECT_EQ(run->err().find("--force") != std::string::npos, c.suggestsForce) << run->err();
  }
}

// A file that appears under the chosen name during the capture is kept, and
// so is the dump: beside it, under a name the message gives.
TEST_F(CliFlows, FileThatAppearsDuringTheCaptureKeepsTheDumpBesideIt) {
  startSim({"--blocks", "1", "--block-size", "3000", "--rate", "midi", "--save-sent",
            file("sent.syx").string(), "--dump-after", "0.8"});
  auto run = cli(onPort({"dump", "-q", "-o", "dump.syx"}));
  ASSERT_TRUE(sim->line_starting("dump: start"));
  WriteFile(file("dump.syx"), {1, 2, 3});
  EXPECT_EQ(run->wait(), kExitFileFailed) << run->err();
  EXPECT_EQ(ReadFile(file("dump.syx")), (Bytes{1, 2, 3}));
  std::optional<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    if (entry.path().filename().string().starts_with("dump.partial-")) kept = entry.path();
  }
  ASSERT_TRUE(kept) << run->err();
  EXPECT_EQ(ReadFile(*kept), ReadFile(file("sent.syx")));
  EXPECT_NE(run->err().find("appeared during the capture"), std::string::npos) << run->err();
  EXPECT_NE(run->err().find("is kept in " + kept->filename().string()), std::string::npos)
      << run->err();
}

TEST_F(CliFlows, HangUpEndsTheChordWithItsNoteOff) {
  startSim({"--save-received", file("got.bin").string(), "--idle-ms", "1500"});
  auto run = cli(onPort({"send", "--chord"}));
  ASSERT_TRUE(sim->line_starting("link: open"));
  std::this_thread::sleep_for(milliseconds(900));
  run->signal(SIGHUP);
  EXPECT_EQ(run->wait(), kExitInterrupted) << run->err();
  ASSERT_TRUE(sim->line_starting("received:"));
  const Bytes got = ReadFile(file("got.bin"));
  ASSERT_GE(got.size(), 7u);
  EXPECT_EQ(Bytes(got.end() - 7, got.end()), (Bytes{0x80, 0x3C, 0x50, 0x40, 0x50, 0x43, 0x50}));
}

// Blanks separate bytes: a lone digit is a byte of its own.
TEST_F(CliFlows, LoneHexDigitsAreBytesOfTheirOwn) {
  startSim({"--save-received", file("got.bin").string(), "--idle-ms", "400"});
  auto run = cli(onPort({"send", "F0 7E 7F 6 1 F7"}));
  ASSERT_EQ(run->wait(), kExitDone) << run->err();
  ASSERT_TRUE(sim->line_starting("received:"));
  EXPECT_EQ(ReadFile(file("got.bin")), (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
}

// Request files and check go through the window's reader: no unbounded
// read, no wait on a pipe, and each file of check on its own.
TEST_F(CliFlows, RequestFilesAreReadWithTheReadersLimitAndRefusals) {
  fs::create_directories(file("folder"));
  ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);
  { std::ofstream big(file("big.syx")); }
  fs::resize_file(file("big.syx"), 100u * 1024 * 1024);
  for (const char* request : {"fifo", "/dev/zero", "big.syx", "folder", "missing.syx"}) {
    auto run = cli({"dump", "-p", "/dev/telvano-no-such-port", "-c", "usb", "--request-file",
                    request, "-o", "dump.syx"});
    EXPECT_EQ(run->wait(milliseconds(5000)), kExitFileFailed) << request << run->err();
  }
  // Raw bytes and hex text are both a request: the run goes on to the port.
  WriteFile(file("raw.syx"), {0xF0, 0x43, 0x20, 0x09, 0xF7});
  const std::string hex = "F0 43 20 09 F7\n";
  WriteFile(file("hex.txt"), Bytes(hex.begin(), hex.end()));
  for (const char* request : {"raw.syx", "hex.txt"}) {
    auto run = cli({"dump", "-p", "/dev/telvano-no-such-port", "-c", "usb", "--request-file",
                    request, "-o", "dump.syx"});
    EXPECT_EQ(run->wait(), kExitPortFailed) << request << run->err();
  }
}

TEST_F(CliFlows, CheckGoesOnPastAFileItCannotRead) {
  fs::create_directories(file("folder"));
  WriteFile(file("good.syx"), Dump({100}));
  { std::ofstream huge(file("huge.syx")); }
  fs::resize_file(file("huge.syx"), 100u * 1024 * 1024);
  auto run = cli({"check", "folder", "/dev/zero", "huge.syx", "good.syx"});
  EXPECT_EQ(run->wait(milliseconds(5000)), kExitFileFailed) << run->err();
  const Bytes out = run->out();
  EXPECT_NE(std::string(out.begin(), out.end()).find("good.syx: 100 bytes"), std::string::npos);
  EXPECT_NE(run->err().find("huge.syx: File too big !"), std::string::npos) << run->err();
  EXPECT_NE(run->err().find("not checked: folder, /dev/zero, huge.syx"), std::string::npos)
      << run->err();
}

TEST_F(CliFlows, AConverterNobodyChoseIsSaid) {
  auto run = cli({"send", "-p", "/dev/telvano-no-such-port", "--chord"});
  EXPECT_EQ(run->wait(), kExitPortFailed);
  EXPECT_NE(run->err().find("converter: cts at 38400 Bd"), std::string::npos) << run->err();
}

}  // namespace

}  // namespace telvano
