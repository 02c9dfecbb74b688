// Runs the real build/synth-sim as an instrument with a memory and a small
// input buffer, with this test in the tool's place: a write, then the
// memory asked back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/sim_process.h"
#include "synth_sim/core/dump_plan.h"
#include "tool_side.h"

namespace telvano {

namespace synth_sim::testing {
namespace {

using namespace std::chrono_literals;
using sim_kit::field;
using sim_kit::sim_path;
using sim_kit::SimProcess;

// The same bytes as the --answer-memory text in with_memory; the two have to change together.
const Bytes kRequest = {0xF0, 0x43, 0x20, 0x09, 0xF7};

Bytes join(const std::vector<Bytes>& blocks) {
  Bytes all;
  for (const auto& b : blocks) all.insert(all.end(), b.begin(), b.end());
  return all;
}

// Puts the options both tests share after the caller's own. The sizes 30,50 have to agree with the
// make_blocks call that builds the expected dump.
std::vector<std::string> with_memory(std::vector<std::string> args) {
  // A long idle time: only the request can end the write in time.
  args.insert(args.end(), {"--answer-memory", "F0 43 20 09 F7", "--rate", "max", "--sizes", "30,50", "--gap-ms", "5",
                           "--settle-ms", "0", "--idle-ms", "60000"});
  return args;
}

// Asks for the memory and reads the answer, whose size the simulator names.
Bytes ask_memory(SimProcess& sim, ToolSide& tool) {
  // Gives an empty result when the write fails or no "memory: asked" line comes.
  if (!tool.write_bytes(kRequest)) return {};
  const auto asked = sim.line_starting("memory: asked ");
  if (!asked) return {};
  // The announced size tells the read when the answer is complete, so this also works when the
  // memory holds less than was written.
  return tool.read_bytes(std::stoul(field(*asked, "bytes")));
}

TEST(SynthSimMemory, AnswersWithWhatTheLastWriteLeftInIt) {
  const std::vector<Bytes> dump = make_blocks({30, 50});
  // 10 and 7 bytes, the 17 bytes in 2 blocks that the report lines below name.
  const std::vector<Bytes> written = {{0xF0, 0x7D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0xF7},
                                      {0xF0, 0x7D, 0x20, 0x21, 0x22, 0x23, 0xF7}};
  std::vector<Bytes> bent = written;
  // Block 2 in the simulator's count is index 1 here, and offset 3 counts from the block's F0:
  // 0x21 becomes 0x20. The framing stays intact, so the size and block count do not change.
  bent[1][3] ^= 0x01;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> memory_lines;
    std::vector<Bytes> answer;
  };
  const Case cases[] = {
      {"stored", {}, {"memory: blocks=2 bytes=17"}, written},
      {"protected", {"--protect"}, {"memory: protected, write ignored"}, dump},
      {"bent", {"--bend-block", "2"}, {"memory: bent block 2 at offset 3", "memory: blocks=2 bytes=17"}, bent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new simulator per case, since the first check needs a memory that no earlier write has
    // touched.
    SimProcess sim(with_memory(c.args));
    ASSERT_TRUE(sim.started()) << "cannot run " << sim_path();
    ToolSide tool(sim.port());
    ASSERT_TRUE(tool.ok());
    ASSERT_TRUE(sim.line_starting("link: open"));

    EXPECT_EQ(ask_memory(sim, tool), join(dump)) << "before any write it holds its dump";
    // Reads past the end of the first answer, so that the wait for "sent: " further down cannot be
    // met by this one.
    ASSERT_TRUE(sim.line_starting("sent: "));

    // As the tool does: the write, then the request soon after, well inside
    // the idle time.
    ASSERT_TRUE(tool.write_bytes(join(written)));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(tool.write_bytes(kRequest));
    const auto received = sim.line_starting("received: ");
    ASSERT_TRUE(received) << "the request ends the write";
    EXPECT_EQ(field(*received, "bytes"), "17") << "the request is no part of the write";
    EXPECT_EQ(field(*received, "blocks"), "2");
    // Uses next_line and not line_starting, so these lines must follow the received line directly
    // and in this order.
    for (const auto& line : c.memory_lines) EXPECT_EQ(sim.next_line(), line);
    const auto asked = sim.line_starting("memory: asked ");
    ASSERT_TRUE(asked);
    EXPECT_EQ(tool.read_bytes(std::stoul(field(*asked, "bytes"))), join(c.answer));
    ASSERT_TRUE(sim.line_starting("sent: "));

    EXPECT_EQ(std::ranges::count_if(sim.lines(), [](const std::string& l) { return l.starts_with("received: "); }), 1)
        << "a request alone is no write";
  }
}

TEST(SynthSimMemory, ASmallInputBufferLosesAFullPaceWriteButTakesAPacedOne) {
  // 16 bytes emptied in 16 ms; the paced write leaves 80 ms after each
  // 16-byte chunk, room enough for a slow machine's late reads.
  SimProcess sim(with_memory({"--buffer", "16", "--buffer-rate", "1000"}));
  ASSERT_TRUE(sim.started()) << "cannot run " << sim_path();
  ToolSide tool(sim.port());
  ASSERT_TRUE(tool.ok());
  ASSERT_TRUE(sim.line_starting("link: open"));
  // 120 bytes in all, more than seven times the 16-byte buffer; at 1000 bytes a second they would
  // take 120 ms to empty.
  const std::vector<Bytes> written = {make_block(5, 40), make_block(6, 40), make_block(7, 40)};
  const Bytes file = join(written);

  ASSERT_TRUE(tool.write_bytes(file));
  std::this_thread::sleep_for(100ms);
  const Bytes answer = ask_memory(sim, tool);
  // ask_memory has already read past the received and overrun lines, so they are looked up among
  // the lines kept so far.
  const std::vector<std::string> lines = sim.lines();
  const auto received = std::ranges::find_if(lines, [](const std::string& l) { return l.starts_with("received: "); });
  ASSERT_NE(received, lines.end());
  // The overrun line is expected right after the received line; this check comes before
  // std::next(received) is dereferenced.
  ASSERT_NE(std::next(received), lines.end());
  const std::string overrun = *std::next(received);
  ASSERT_TRUE(overrun.starts_with("overrun: dropped=")) << overrun;
  const auto dropped = std::stoul(overrun.substr(overrun.find('=') + 1));
  EXPECT_GT(dropped, 0u);
  // The split between kept and dropped depends on timing, so the test fixes their sum, 120, and
  // not either number.
  EXPECT_EQ(std::stoul(field(*received, "bytes")) + dropped, file.size()) << "every byte kept or counted";
  EXPECT_NE(answer, file) << "what was lost is not in the memory";
  ASSERT_TRUE(sim.line_starting("sent: "));

  // Seven chunks of 16 bytes and a last one of 8, which the min cuts off at the end of the file.
  // The eight pauses add up to 640 ms, far below the 60 s idle time, so the chunks stay one write.
  for (std::size_t from = 0; from < file.size(); from += 16) {
    ASSERT_TRUE(tool.write_bytes(Bytes(file.begin() + static_cast<std::ptrdiff_t>(from),
                                       file.begin() + static_cast<std::ptrdiff_t>(std::min(from + 16, file.size())))));
    std::this_thread::sleep_for(80ms);
  }
  ASSERT_TRUE(tool.write_bytes(kRequest));
  const auto paced = sim.line_starting("received: ");
  ASSERT_TRUE(paced);
  EXPECT_EQ(field(*paced, "bytes"), std::to_string(file.size()));
  // An overrun line would stand exactly here, between the received line and the memory line.
  EXPECT_EQ(sim.next_line(), "memory: blocks=3 bytes=120") << "no overrun line";
  const auto asked = sim.line_starting("memory: asked ");
  ASSERT_TRUE(asked);
  EXPECT_EQ(tool.read_bytes(file.size()), file);
}

}  // namespace
}  // namespace synth_sim::testing

}  // namespace telvano
