#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "synth_sim/core/dump_plan.h"
#include "synth_sim/core/input_buffer.h"
#include "synth_sim/core/memory.h"

namespace telvano::synth_sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int64_t kMs = 1'000'000;

struct Arrival {
  std::int64_t at_ns;
  std::size_t count;
};

TEST(InputBuffer, KeepsWhatFitsAndDropsTheRest) {
  struct Case {
    const char* name;
    std::size_t capacity;
    std::uint32_t rate;
    std::vector<Arrival> line;
    std::vector<std::size_t> kept;  // per arrival
  };
  const Case cases[] = {
      {"a burst too big drops exactly the overhang", 16, 250, {{0, 128}}, {16}},
      {"a burst that just fits", 16, 250, {{0, 16}}, {16}},
      {"fragments with time to drain between them", 16, 250,
       {{0, 16}, {80 * kMs, 16}, {160 * kMs, 16}, {240 * kMs, 16}}, {16, 16, 16, 16}},
      // 16 bytes at 250 bytes/s take 64 ms to drain, to the nanosecond.
      {"drained exactly when the next arrives", 16, 250, {{0, 16}, {64 * kMs, 16}}, {16, 16}},
      {"a nanosecond before it has drained", 16, 250, {{0, 16}, {64 * kMs - 1, 16}}, {16, 15}},
      {"back-to-back chunks a millisecond apart", 16, 250,
       {{0, 128}, {1 * kMs, 128}, {2 * kMs, 128}, {3 * kMs, 128}, {4 * kMs, 128}}, {16, 0, 0, 0, 1}},
      // A third of a second drains 0.999999999 of a byte at 3 bytes/s: the
      // remainder must not be rounded away, nor grow into a byte of room.
      {"fractions of a byte carry over", 1, 3,
       {{0, 1}, {333'333'333, 1}, {333'333'334, 1}, {666'666'667, 1}, {666'666'668, 1}}, {1, 0, 1, 0, 1}},
      {"reads at the same instant share the room", 16, 250, {{5 * kMs, 10}, {5 * kMs, 10}}, {10, 6}},
      {"a clock going back counts as no time", 4, 1000, {{10 * kMs, 4}, {5 * kMs, 1}}, {4, 0}},
      {"a day's silence empties the largest buffer at the fastest rate", 1u << 20, 10'000'000,
       {{0, 1u << 20}, {86'400'000 * kMs, 1u << 20}}, {1u << 20, 1u << 20}},
      {"the first arrival finds it empty at any clock value", 16, 250, {{123'456 * kMs, 20}}, {16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputBuffer buffer(c.capacity, c.rate);
    std::vector<std::size_t> kept;
    std::size_t arrived = 0;
    for (const auto& a : c.line) {
      const Bytes bytes(a.count, 0x11);
      const auto passed = buffer.pass(bytes, a.at_ns);
      EXPECT_EQ(passed.data(), bytes.data()) << "the first bytes are the ones kept";
      kept.push_back(passed.size());
      arrived += a.count;
    }
    EXPECT_EQ(kept, c.kept);
    const std::size_t total_kept = std::accumulate(kept.begin(), kept.end(), std::size_t{0});
    EXPECT_EQ(buffer.take_dropped(), arrived - total_kept);
    EXPECT_EQ(buffer.take_dropped(), 0u) << "counted once";
  }
}

// The restore the end-to-end tests play: a file of several blocks written to
// a 16-byte buffer emptied at 250 bytes/s, once in back-to-back 128-byte
// chunks and once in 16-byte chunks with 80 ms after each.
TEST(InputBuffer, AFullPaceWriteLosesBytesWhereAPacedOneFitsWhole) {
  Bytes file;
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < 4; ++i) {
    blocks.push_back(make_block(i, 100 + 30 * i));
    file.insert(file.end(), blocks.back().begin(), blocks.back().end());
  }
  struct Case {
    const char* name;
    std::size_t chunk;
    std::int64_t after_chunk_ns;  // from one chunk's arrival to the next's
    bool whole;
  };
  // A pseudo-terminal hands a 128-byte chunk over at once; 50 us between
  // chunks is already slower than the tool's writes arrive back to back.
  const Case cases[] = {{"128-byte chunks back to back", 128, 50'000, false},
                        {"16-byte chunks, 80 ms after each", 16, 80 * kMs, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputBuffer buffer(16, 250);
    Bytes kept;
    std::int64_t at = 0;
    for (std::size_t from = 0; from < file.size(); from += c.chunk, at += c.after_chunk_ns) {
      const auto chunk = std::span(file).subspan(from, std::min(c.chunk, file.size() - from));
      const auto passed = buffer.pass(chunk, at);
      kept.insert(kept.end(), passed.begin(), passed.end());
    }
    const std::size_t dropped = buffer.take_dropped();
    EXPECT_EQ(kept.size() + dropped, file.size());
    Memory memory({}, {});
    memory.store(kept);
    if (c.whole) {
      EXPECT_EQ(dropped, 0u);
      EXPECT_EQ(memory.blocks(), blocks);
    } else {
      EXPECT_GT(dropped, file.size() / 2);
      EXPECT_NE(memory.blocks(), blocks);
    }
  }
}

}  // namespace
}  // namespace telvano::synth_sim
