// telvano-cli with its instrument table against the simulated synthesizer
// on a pseudo-terminal: the request that goes out for a channel, a dump of
// known blocks that ends soon after them, the identity answer named, and a
// user's own entry in place of a built-in one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "cli/exit_status.h"
#include "support/sim_process.h"
#include "support/sysex_dumps.h"
#include "support/temp_folder.h"

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// The D-50's edit buffer asked for in seven RQ1 of 64 bytes, on channel 1.
constexpr const char* kD50EditRequest =
    "F0 41 00 14 11 00 00 00 00 00 40 40 F7 F0 41 00 14 11 00 00 40 00 00 40 00 F7 "
    "F0 41 00 14 11 00 01 00 00 00 40 3F F7 F0 41 00 14 11 00 01 40 00 00 40 7F F7 "
    "F0 41 00 14 11 00 02 00 00 00 40 3E F7 F0 41 00 14 11 00 02 40 00 00 40 7E F7 "
    "F0 41 00 14 11 00 03 00 00 00 40 3D F7";

// What the tests share: a temporary folder for files, and a simulator that a test starts only if
// it needs one. Members are destroyed in reverse order, so the simulator goes before the folder it
// may be writing into.
class SynthFlows : public ::testing::Test {
 protected:
  TempFolder folder{"telvano-synths"};
  std::unique_ptr<sim_kit::SimProcess> sim;
  // Empty until startSim has run, and cli() decides by that whether to add the port options.
  std::string port;

  fs::path file(const std::string& name) const { return folder.path() / name; }

  // A missing file reads as no bytes, so tests that compare two files check the size of one first;
  // otherwise two missing files would count as equal.
  Bytes read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Makes the parent folders as needed. The stream is a temporary that closes at the end of its
  // statement, so the text is in the file before a process is started to read it.
  void write(const fs::path& path, const std::string& text) const {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // Must come before cli() in a test that needs the line, because cli() takes the port from here.
  // The function returns void because the ASSERT macros require it.
  void startSim(const std::vector<std::string>& args) {
    sim = std::make_unique<sim_kit::SimProcess>(args);
    ASSERT_TRUE(sim->started());
    port = sim->port();
    ASSERT_FALSE(port.empty());
  }

  // Run on the simulator's port when one is started.
  std::unique_ptr<CliProcess> cli(std::vector<std::string> args) {
    // The options go in after the subcommand, so args must hold at least that: {"identify"}
    // becomes identify -p PORT -c usb. With no simulator the arguments pass unchanged.
    if (!port.empty()) args.insert(args.begin() + 1, {"-p", port, "-c", "usb"});
    // The process is given the test's folder, so a relative name such as bank.syx is found again
    // through file().
    return std::make_unique<CliProcess>(args, folder.path());
  }

  static bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(SynthFlows, TheRequestForChannelTenIsAnsweredAndItsDumpSaved) {
  // Channels count from 1 for the user and from 0 in the message, so channel 10 turns the table's
  // 2n into 0x20 + 9 = 0x29.
  startSim({"--answer", "F0 43 29 09 F7", "--block-size", "4104", "--rate", "max", "--save-sent",
            file("sent.syx").string()});
  auto run = cli({"dump", "--synth", "tx7", "--channel", "10", "-o", "bank.syx"});
  ASSERT_EQ(run->wait(), kExitDone) << run->err();
  ASSERT_EQ(read("sent.syx").size(), 4104u);
  EXPECT_EQ(read("bank.syx"), read("sent.syx"));
  EXPECT_TRUE(has(run->err(), "Asking the Yamaha TX7 on channel 10 for its 32-voice bank (4104 bytes"))
      << run->err();
}

// The D-50's edit buffer comes as seven blocks. With the line quiet after
// them for longer than the short wait and shorter than two seconds, an
// eighth block shows which rule ended the dump: it is left out once the
// seven have come, and taken when it follows at once.
struct Ending {
  const char* name;
  // Kept as text because it goes straight into the simulator's arguments.
  const char* gapMs;
  std::size_t savedBlocks;
};

class KnownBlocks : public SynthFlows, public ::testing::WithParamInterface<Ending> {};

TEST_P(KnownBlocks, TheDumpEndsSoonAfterItsBlocksHaveCome) {
  const Ending& c = GetParam();
  // The simulator has eight blocks of 74 bytes to send, one more than the entry expects. Seven
  // saved blocks make 518 bytes and eight make 592, so the size alone tells which ending took
  // place.
  startSim({"--answer", kD50EditRequest, "--blocks", "8", "--block-size", "74", "--gap-ms", c.gapMs,
            "--rate", "10x", "--save-sent", file("sent.syx").string()});
  auto run = cli({"dump", "--synth", "d50edit", "-o", "patch.syx", "--timeout", "10"});
  ASSERT_EQ(run->wait(), kExitDone) << run->err();
  const Bytes saved = read("patch.syx");
  ASSERT_EQ(saved.size(), c.savedBlocks * 74) << run->err();
  // F0 can't occur among a message's data bytes, which stay below 0x80, so counting it counts the
  // blocks.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), 0xF0), static_cast<long>(c.savedBlocks));
  EXPECT_TRUE(has(run->err(), std::to_string(saved.size()) + " bytes in " + std::to_string(c.savedBlocks) +
                                  " blocks"))
      << run->err();
  // A dump the simulator finished is the whole of what was captured.
  if (c.savedBlocks == 8) {
    EXPECT_EQ(saved, read("sent.syx"));
  }
}

INSTANTIATE_TEST_SUITE_P(Gaps, KnownBlocks,
                         ::testing::Values(Ending{"QuietAfterTheSeventh", "700", 7},
                                           Ending{"MoreFollowingAtOnce", "0", 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SynthFlows, AnIdentityAnswerIsNamedWithTheTablesInstrument) {
  // After the header come the maker 42, the family 19 00, the model 08 00 and the version 07 01 01
  // 00, then F7. The third byte, 00, is the device.
  startSim({"--identity", "F0 7E 00 06 02 42 19 00 08 00 07 01 01 00 F7"});
  auto run = cli({"identify"});
  ASSERT_EQ(run->wait(), kExitDone) << run->err();
  const Bytes out = run->out();
  const std::string text(out.begin(), out.end());
  // The whole output is compared, so an added, missing or reordered line fails too.
  EXPECT_EQ(text,
            "maker: Korg 42h\nfamily: 19 00\nmodel: 08 00\nversion: 07 01 01 00\ndevice: 00\n"
            "synth: m1 (Korg M1)\n");
}

TEST_F(SynthFlows, NoIdentityAnswerEndsWithTheTimeoutStatusAndSaysWhy) {
  // Started with no answer configured: the port exists and opens, but no identity comes back, so
  // the run can end only by its timeout.
  startSim({});
  auto run = cli({"identify", "--timeout", "0.5"});
  EXPECT_EQ(run->wait(), kExitTimedOut) << run->err();
  EXPECT_TRUE(has(run->err(), "older instruments do not answer the Identity Request")) << run->err();
  // The explanation belongs on the error stream; a script reading the output must get nothing.
  EXPECT_TRUE(run->out().empty());
}

TEST_F(SynthFlows, TheUsersOwnEntryTakesThePlaceOfTheBuiltInOne) {
  // Another request and two blocks for "tx7", and a line the reader refuses.
  write(folder.path() / "config" / "telvano" / "synths.txt",
        "[tx7]\nmaker = Yamaha\nmodel = TX7 (mine)\nholds = two blocks\nrequest = F0 7D 2n 01 F7\n"
        "blocks = 2\nbytes = 1600\nheader = F0 7D\nloudness = 11\n");
  // Channel 3 makes 22 of the entry's 2n, a request the built-in tx7 would not send. Two blocks of
  // 800 bytes give the 1600 the entry states.
  startSim({"--answer", "F0 7D 22 01 F7", "--blocks", "2", "--block-size", "800", "--gap-ms", "100",
            "--rate", "10x", "--save-sent", file("sent.syx").string()});
  auto run = cli({"dump", "--synth", "tx7", "--channel", "3", "-o", "mine.syx", "--timeout", "10"});
  ASSERT_EQ(run->wait(), kExitDone) << run->err();
  ASSERT_EQ(read("sent.syx").size(), 1600u);
  EXPECT_EQ(read("mine.syx"), read("sent.syx"));
  // The loudness line is the ninth of the file. It is reported, yet the dump above still worked
  // with the rest of the entry.
  EXPECT_TRUE(has(run->err(), "synths.txt line 9: unknown field 'loudness'")) << run->err();
}

TEST_F(SynthFlows, AnInstrumentWithoutARequestIsWaitedForAndTheUserToldHow) {
  // The simulator begins its dump by itself after a delay, in the place of a user pressing a
  // button on the instrument.
  startSim({"--dump-after", "0.8", "--block-size", "4104", "--rate", "max", "--save-sent",
            file("sent.syx").string(), "--idle-ms", "100"});
  auto run = cli({"dump", "--synth", "dx7", "-o", "bank.syx"});
  ASSERT_EQ(run->wait(), kExitDone) << run->err();
  EXPECT_EQ(read("bank.syx"), read("sent.syx"));
  EXPECT_TRUE(has(run->err(), "takes no request: start the dump on the instrument (turn SYS INFO AVAIL on"))
      << run->err();
  // Allows half a second for a late report, since the simulator's output comes from another
  // process.
  EXPECT_FALSE(sim->line_starting("received:", sim_kit::deadline_in(std::chrono::milliseconds(500))))
      << "nothing may be sent to it";
}

TEST_F(SynthFlows, SendPutsTheEntrysRequestForTheChannelOnTheLine) {
  // The third byte carries the channel: 0x21 is channel 2. The simulator gets these bytes as a
  // file and compares what arrives with them.
  const Bytes request = {0xF0, 0x43, 0x21, 0x04, 0xF7};
  std::ofstream(file("request.syx"), std::ios::binary)
      .write(reinterpret_cast<const char*>(request.data()), static_cast<std::streamsize>(request.size()));
  startSim({"--expect", file("request.syx").string(), "--idle-ms", "300"});
  auto run = cli({"send", "--synth", "TX-81Z", "--channel", "2"});
  ASSERT_EQ(run->wait(), kExitDone) << run->err();
  EXPECT_EQ(sim->line_starting("compare:"), std::optional<std::string>("compare: match"));
}

TEST_F(SynthFlows, MistakenChoicesAreRefusedBeforeAnyPort) {
  // In order: an unknown key, a channel above 16, a channel with no instrument, an instrument
  // together with a request, an instrument that has no request to send, and an instrument together
  // with --chord.
  const std::vector<std::vector<std::string>> cases = {
      {"dump", "--synth", "nosuch", "-o", "x.syx"},
      {"dump", "--synth", "tx7", "--channel", "17", "-o", "x.syx"},
      {"dump", "--channel", "2", "-o", "x.syx"},
      {"dump", "--synth", "tx7", "--request", "F0 43 20 09 F7", "-o", "x.syx"},
      {"send", "--synth", "dx7"},
      {"send", "--synth", "tx7", "--chord"},
  };
  for (const auto& args : cases) {
    auto run = cli(args);
    EXPECT_EQ(run->wait(), kExitUsage) << ::testing::PrintToString(args) << run->err();
    // No simulator is started, so no port is given either. A complaint about the port would mean
    // that the arguments were checked too late.
    EXPECT_FALSE(has(run->err(), "no port")) << run->err();
  }
}

TEST_F(SynthFlows, SynthsListsEveryEntryAsTextAndJson) {
  auto text = cli({"synths"});
  ASSERT_EQ(text->wait(), kExitDone) << text->err();
  const Bytes out = text->out();
  const std::string lines(out.begin(), out.end());
  EXPECT_TRUE(has(lines, "tx7\tYamaha TX7: 32-voice bank (4104 bytes in 1 block); asks F0 43 2n 09 F7\n"))
      << lines;
  EXPECT_TRUE(has(lines, "dx7\tYamaha DX7: 32-voice bank (4104 bytes in 1 block); no request: started on "
                         "the panel\n"))
      << lines;
  // A lower bound, so that adding an entry to the table doesn't break this test.
  EXPECT_GE(std::count(lines.begin(), lines.end(), '\n'), 15);

  auto json = cli({"synths", "--json"});
  ASSERT_EQ(json->wait(), kExitDone) << json->err();
  const Bytes jsonOut = json->out();
  const std::string array(jsonOut.begin(), jsonOut.end());
  EXPECT_EQ(array.front(), '[');
  EXPECT_TRUE(has(array, "{\"key\": \"d50\", \"aliases\": [], \"maker\": \"Roland\", \"model\": \"D-50\"")) << array;
  // An instrument without a request has the field with null in it, rather than no field.
  EXPECT_TRUE(has(array, "\"request\": null")) << array;
  EXPECT_TRUE(has(array, "\"identity\": [\"42 19 00 08 00\"]")) << array;
}

TEST_F(SynthFlows, CheckNamesTheInstrumentOfABank) {
  // Six header bytes, whose last two give the data length in 7-bit halves: 0x20 * 128 + 0 = 4096.
  // With the data that makes 4102, and the checksum and F7 bring it to 4104.
  Bytes bank = {0xF0, 0x43, 0x00, 0x09, 0x20, 0x00};
  bank.resize(4102, 0x00);
  bank.push_back(0x00);  // the checksum of 4096 zeros
  bank.push_back(0xF7);
  std::ofstream(file("bank.syx"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
  auto run = cli({"check", "bank.syx"});
  ASSERT_EQ(run->wait(), kExitDone) << run->err();
  const Bytes out = run->out();
  const std::string text(out.begin(), out.end());
  // The DX7 and the TX7 share this bank format, so the bytes can't tell them apart and both
  // entries are named.
  EXPECT_TRUE(has(text, "  model: Yamaha DX7 32-voice bank (dx7)\n  model: Yamaha TX7 32-voice bank (tx7)\n"))
      << text;
}

// A restore to an instrument of the table: the write takes its pace (the
// K1's 16-byte chunks 70 ms apart get a bank whole through a 16-byte input
// buffer) and --verify its request, on the channel given.
TEST_F(SynthFlows, AWriteToAKnownInstrumentTakesItsPaceAndIsVerifiedWithItsRequest) {
  const Bytes bank = DumpOfBlocks({200});
  std::ofstream(file("k1.syx"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
  // One simulator serves both runs below, and its memory carries over. The third byte of the
  // request is 02 for channel 3.
  startSim({"--buffer", "16", "--buffer-rate", "1000", "--answer-memory",
            "F0 40 02 01 00 03 00 00 F7", "--idle-ms", "5000"});
  // The user's own figures win over the instrument's: at full pace the
  // buffer overflows, and the check finds the memory as it was.
  auto hurried = cli({"write", "--synth", "k1", "--channel", "3", "--chunk", "128", "--verify",
                      "--timeout", "3", "k1.syx"});
  // This run has to come first: after a good write the memory would already hold the bank, and the
  // check could not show that this one failed.
  ASSERT_EQ(hurried->wait(std::chrono::seconds(30)), kExitDiffers) << hurried->err();
  // The pace message must be missing here, which shows that --chunk replaced the instrument's own
  // figures.
  EXPECT_FALSE(has(hurried->err(), "Chunks of up to")) << hurried->err();
  EXPECT_TRUE(sim->line_starting("overrun:"));

  auto run = cli({"write", "--synth", "k1", "--channel", "3", "--verify", "--timeout", "3",
                  "k1.syx"});
  ASSERT_EQ(run->wait(std::chrono::seconds(30)), kExitDone) << run->err();
  EXPECT_TRUE(has(run->err(), "Chunks of up to 16 bytes, 70 ms after each")) << run->err();
  EXPECT_TRUE(has(run->err(), "Verified: the synthesizer holds the 1 block written.")) << run->err();
}

TEST_F(SynthFlows, AWriteToAnInstrumentWithoutARequestCannotBeVerified) {
  const Bytes bank = DumpOfBlocks({100});
  std::ofstream(file("dx7.syx"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
  startSim({"--idle-ms", "5000"});
  // The check works by asking for the data back, and dx7 has no request to ask with, so the choice
  // is refused as a usage error.
  auto run = cli({"write", "--synth", "dx7", "--verify", "dx7.syx"});
  ASSERT_EQ(run->wait(), kExitUsage) << run->err();
  EXPECT_TRUE(has(run->err(), "cannot be verified")) << run->err();
}

}  // namespace

}  // namespace telvano
