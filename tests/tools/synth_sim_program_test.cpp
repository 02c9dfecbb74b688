// Runs the real build/synth-sim over its pseudo-terminal, with this test in
// the tool's place.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/sim_process.h"
#include "support/temp_folder.h"
#include "tool_side.h"
#include "synth_sim/core/crc32.h"
#include "synth_sim/core/dump_plan.h"

namespace telvano {

namespace synth_sim::testing {
namespace {

using namespace std::chrono_literals;
using sim_kit::field;
using sim_kit::sim_path;
using sim_kit::SimProcess;

std::string checksum_text(const Bytes& bytes) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc32(bytes)));
  return text;
}

Bytes file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void put_file(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

TEST(SynthSimProgram, DumpWaitsForTheToolToOpenThePortThenArrivesWhole) {
  TempFolder dir("synth-sim-test");
  SimProcess sim({"--dump", "--rate", "max", "--sizes", "40,300,7", "--gap-ms", "20", "--clock-ms", "5",
                  "--settle-ms", "50", "--save-sent", dir / "sent.syx"});
  ASSERT_TRUE(sim.started()) << "cannot run " << sim_path();
  const std::string port = sim.port();
  ASSERT_TRUE(port.starts_with("/dev/pts/")) << "first line must name the port";

  // A dump sent before anyone listens would be lost, or kept by the kernel
  // and handed over stale; the simulator has to wait for the tool.
  std::this_thread::sleep_for(300ms);
  ToolSide tool(port);
  ASSERT_TRUE(tool.ok()) << "the tool's exclusive open must succeed";

  const Plan plan = make_plan(DumpSpec{.block_sizes = {40, 300, 7},
                                       .gap = 20ms,
                                       .clock_interval = 5ms,
                                       .bytes_per_second = 0});
  // The clock runs while the port is open, so some F8 may come first (as
  // from an instrument), then the dump, then the clock again.
  Bytes before;
  for (Bytes b; (b = tool.read_bytes(1)) != Bytes{0xF0};) {
    ASSERT_EQ(b, Bytes{kClock}) << "after " << before.size() << " bytes";
    before.push_back(b[0]);
  }
  Bytes dump{0xF0};
  const Bytes rest = tool.read_bytes(plan.bytes.size() - 1);
  dump.insert(dump.end(), rest.begin(), rest.end());
  EXPECT_EQ(dump, plan.bytes);
  EXPECT_EQ(tool.read_bytes(3), Bytes(3, kClock));

  const auto sent = sim.line_starting("sent: ");
  ASSERT_TRUE(sent);
  EXPECT_EQ(field(*sent, "bytes"), std::to_string(plan.bytes.size()));
  EXPECT_EQ(field(*sent, "blocks"), "3");
  EXPECT_EQ(field(*sent, "checksum"), checksum_text(plan.bytes));
  EXPECT_EQ(field(*sent, "dropped"), "0");
  EXPECT_EQ(file_bytes(dir / "sent.syx"), plan.bytes);

  const std::vector<std::string> expected_start = {
      "port: " + port, "link: open",
      "dump: start bytes=" + std::to_string(plan.bytes.size()) + " blocks=3 planned_seconds=0.040000"};
  ASSERT_GE(sim.lines().size(), 3u);
  EXPECT_EQ(std::vector(sim.lines().begin(), sim.lines().begin() + 3), expected_start);
}

TEST(SynthSimProgram, DumpStartsNoSoonerThanTheToolHadTimeToSetUp) {
  // Only lower bounds: a slow machine makes the dump later, never sooner.
  struct Case {
    std::vector<std::string> args;
    std::chrono::milliseconds earliest;
  };
  const Case cases[] = {{{"--dump", "--settle-ms", "400"}, 400ms}, {{"--dump-after", "0.6", "--settle-ms", "0"}, 600ms}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--rate", "max", "--block-size", "10"});
    SimProcess sim(args);
    ASSERT_TRUE(sim.started()) << "cannot run " << sim_path();
    const std::string port = sim.port();
    const auto opened = std::chrono::steady_clock::now();
    ToolSide tool(port);
    ASSERT_TRUE(tool.ok());
    EXPECT_EQ(tool.read_bytes(10), make_block(0, 10));
    EXPECT_GE(std::chrono::steady_clock::now() - opened, c.earliest);
  }
}

TEST(SynthSimProgram, KeepsRunningWithoutStdinUntilItsQuitTime) {
  // Scripts and tests start it with nothing on stdin; that alone must not end it.
  SimProcess sim({"--quit-after-ms", "700"});
  ASSERT_TRUE(sim.started()) << "cannot run " << sim_path();
  ASSERT_FALSE(sim.port().empty());
  EXPECT_EQ(sim.wait_exit(deadline_in(300ms)), -1) << "ended early";
  EXPECT_EQ(sim.wait_exit(), 0);
}

TEST(SynthSimProgram, WriteFromTheToolIsReportedAndCompared) {
  const Bytes write = {0xF0, 0x7D, 0x01, 0x02, 0x03, 0xF7, 0xF0, 0x7D, 0x04, 0xF7};
  struct Case {
    const char* name;
    Bytes expected_file;
    std::string compare_line;
    int exit_status;
  };
  Bytes changed = write;
  changed[3] = 0x7F;
  Bytes longer(write.size() + 1, 0xF7);
  std::copy(write.begin(), write.end(), longer.begin());
  const Case cases[] = {
      {"same", write, "compare: match", 0},
      {"one byte changed", changed, "compare: differ at 3 received=10 expected=10", 1},
      {"file longer", longer, "compare: differ at 10 received=10 expected=11", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir("synth-sim-test");
    put_file(dir / "expected.syx", c.expected_file);
    SimProcess sim({"--idle-ms", "300", "--expect", dir / "expected.syx", "--save-received",
                    dir / "received.syx", "--exit-after-report"});
    ASSERT_TRUE(sim.started()) << "cannot run " << sim_path();
    ToolSide tool(sim.port());
    ASSERT_TRUE(tool.ok());
    ASSERT_TRUE(sim.line_starting("link: open"));
    // In two writes, as the tool sends chunks: still one report.
    ASSERT_TRUE(tool.write_bytes(Bytes(write.begin(), write.begin() + 6)));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(tool.write_bytes(Bytes(write.begin() + 6, write.end())));

    const auto received = sim.line_starting("received: ");
    ASSERT_TRUE(received);
    EXPECT_EQ(field(*received, "bytes"), "10");
    EXPECT_EQ(field(*received, "blocks"), "2");
    EXPECT_EQ(field(*received, "checksum"), checksum_text(write));
    EXPECT_EQ(sim.next_line(), c.compare_line);
    EXPECT_EQ(sim.wait_exit(), c.exit_status);
    EXPECT_EQ(file_bytes(dir / "received.syx"), write);
  }
}

TEST(SynthSimProgram, ClosingThePortAndTerminatingKeepTheReport) {
  // Whether the tool cleared TIOCEXCL before closing: a pseudo-terminal keeps
  // the flag, and then refuses the tool's next open unless it runs as root.
  for (const bool clear_exclusive : {false, true}) {
    SCOPED_TRACE(clear_exclusive ? "cleared" : "left set");
    SimProcess sim({"--idle-ms", "60000"});
    ASSERT_TRUE(sim.started()) << "cannot run " << sim_path();
    ToolSide tool(sim.port());
    ASSERT_TRUE(tool.ok());
    ASSERT_TRUE(sim.line_starting("link: open"));
    ASSERT_TRUE(tool.write_bytes({0xF0, 0x7D, 0x55, 0xF7}));
    tool.close_port(clear_exclusive);
    // Reported only once everything written before the close has been read.
    EXPECT_EQ(sim.line_starting("link: closed"), std::string("link: closed exclusive=") + (clear_exclusive ? "0" : "1"));

    sim.signal(SIGTERM);
    const auto received = sim.line_starting("received: ");
    ASSERT_TRUE(received) << "a write still waiting for its idle time is reported on the way out";
    EXPECT_EQ(field(*received, "bytes"), "4");
    EXPECT_EQ(field(*received, "blocks"), "1");
    EXPECT_EQ(sim.wait_exit(), 0);
  }
}

TEST(SynthSimProgram, KeysOnStdinSendADumpAndQuit) {
  SimProcess sim({"--rate", "max", "--block-size", "100", "--settle-ms", "0"}, /*keys=*/true);
  ASSERT_TRUE(sim.started()) << "cannot run " << sim_path();
  ToolSide tool(sim.port());
  ASSERT_TRUE(tool.ok());
  ASSERT_TRUE(sim.line_starting("link: open"));
  for (int dump = 0; dump < 2; ++dump) {
    sim.send_keys("d\n");
    EXPECT_EQ(tool.read_bytes(100), make_block(0, 100)) << "dump " << dump;
    ASSERT_TRUE(sim.line_starting("sent: "));
  }
  sim.send_keys("q\n");
  EXPECT_EQ(sim.wait_exit(), 0);
}

TEST(SynthSimProgram, ClosingThePortDuringADumpDropsTheRest) {
  // About 0.6 s at MIDI rate: the tool closes after the first 200 bytes.
  SimProcess sim({"--dump", "--block-size", "2000", "--settle-ms", "0"});
  ASSERT_TRUE(sim.started()) << "cannot run " << sim_path();
  ToolSide tool(sim.port());
  ASSERT_TRUE(tool.ok());
  const Bytes block = make_block(0, 2000);
  EXPECT_EQ(tool.read_bytes(200), Bytes(block.begin(), block.begin() + 200));
  tool.close_port(true);

  const auto sent = sim.line_starting("sent: ");
  ASSERT_TRUE(sent);
  const auto bytes = std::stoul(field(*sent, "bytes"));
  const auto dropped = std::stoul(field(*sent, "dropped"));
  EXPECT_GE(bytes, 200u);
  EXPECT_GT(dropped, 0u);
  EXPECT_EQ(bytes + dropped, 2000u);
  EXPECT_EQ(field(*sent, "blocks"), "0") << "the block's end went nowhere";
}

TEST(SynthSimProgram, ASilentSynthSendsItsDumpEachTimeItIsAsked) {
  SimProcess sim({"--answer", "f0 43 20 09 F7", "--rate", "max", "--sizes", "30,50", "--gap-ms", "5",
                  "--settle-ms", "0", "--idle-ms", "500"});
  ASSERT_TRUE(sim.started()) << "cannot run " << sim_path();
  ToolSide tool(sim.port());
  ASSERT_TRUE(tool.ok());
  ASSERT_TRUE(sim.line_starting("link: open"));
  const Plan plan = make_plan(DumpSpec{.block_sizes = {30, 50}, .gap = 5ms, .bytes_per_second = 0});

  // Near misses first: none of them may start a dump.
  ASSERT_TRUE(tool.write_bytes({0xF0, 0x43, 0x20, 0x0A, 0xF7, 0xF0, 0x43, 0x20, 0xF7, 0xF0, 0x43, 0x20, 0x00, 0x09,
                                0xF7}));
  // Then the request, in two writes with clock bytes inside, as a busy line
  // carries it.
  ASSERT_TRUE(tool.write_bytes({0xF0, 0x43, 0xF8, 0x20}));
  std::this_thread::sleep_for(30ms);
  ASSERT_TRUE(tool.write_bytes({0xF8, 0x09, 0xF7}));
  EXPECT_EQ(tool.read_bytes(plan.bytes.size()), plan.bytes);
  ASSERT_TRUE(sim.line_starting("sent: "));

  ASSERT_TRUE(tool.write_bytes({0xF0, 0x43, 0x20, 0x09, 0xF7}));
  EXPECT_EQ(tool.read_bytes(plan.bytes.size()), plan.bytes) << "asked again, it sends again";
  ASSERT_TRUE(sim.line_starting("sent: "));

  // Everything the tool wrote was read before this report, so a dump a near
  // miss had started would be on its way by now.
  ASSERT_TRUE(sim.line_starting("received: "));
  // A slow machine may split the tool's writes over two reports.
  std::size_t received_bytes = 0;
  for (const auto& line : sim.lines())
    if (line.starts_with("received: ")) received_bytes += std::stoul(field(line, "bytes"));
  EXPECT_EQ(received_bytes, 27u) << "the requests are reported as received, like any write";
  EXPECT_EQ(std::ranges::count_if(sim.lines(), [](const std::string& l) { return l.starts_with("dump: start"); }), 2);
  EXPECT_EQ(tool.read_bytes(1, deadline_in(200ms)), Bytes{});
}

TEST(SynthSimProgram, ASlowSynthDropsBlocksWrittenTooSoonAndCountsThem) {
  const Bytes a = {0xF0, 0x7D, 0x01, 0x02, 0xF7};
  const Bytes b = {0xF0, 0x7D, 0x03, 0xF7};
  const Bytes c = {0xF0, 0x7D, 0x04, 0x05, 0x06, 0xF7};
  const Bytes d = {0xF0, 0x7D, 0x07, 0xF7};
  TempFolder dir("synth-sim-test");
  Bytes kept = a;
  kept.insert(kept.end(), d.begin(), d.end());
  put_file(dir / "expected.syx", kept);
  // Far apart margins: b and c come in the same write as a's end, d a second
  // after it, so a slow machine cannot move either across the 400 ms line.
  SimProcess sim({"--min-gap-ms", "400", "--idle-ms", "2000", "--expect", dir / "expected.syx",
                  "--exit-after-report"});
  ASSERT_TRUE(sim.started()) << "cannot run " << sim_path();
  ToolSide tool(sim.port());
  ASSERT_TRUE(tool.ok());
  ASSERT_TRUE(sim.line_starting("link: open"));
  Bytes burst = a;
  burst.insert(burst.end(), b.begin(), b.end());
  burst.insert(burst.end(), c.begin(), c.end());
  ASSERT_TRUE(tool.write_bytes(burst));
  std::this_thread::sleep_for(1000ms);
  ASSERT_TRUE(tool.write_bytes(d));

  const auto received = sim.line_starting("received: ");
  ASSERT_TRUE(received);
  EXPECT_EQ(field(*received, "bytes"), std::to_string(kept.size()));
  EXPECT_EQ(field(*received, "blocks"), "2");
  EXPECT_EQ(field(*received, "checksum"), checksum_text(kept));
  EXPECT_EQ(sim.next_line(), "dropped: blocks=2");
  EXPECT_EQ(sim.next_line(), "compare: match") << "the dropped blocks are left out of the comparison";
  EXPECT_EQ(sim.wait_exit(), 0);
}

}  // namespace
}  // namespace synth_sim::testing

}  // namespace telvano
