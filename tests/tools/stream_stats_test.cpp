/*
 * Checks the checksum and the arrival figures kept for a stream: complete SysEx blocks, time span,
 * rate, longest gap and the report line made from them. Crc32 and StreamStats are both fed piece
 * by piece, and their state has to survive between calls. Arrival times passed to add() are in
 * nanoseconds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "synth_sim/core/crc32.h"
#include "synth_sim/core/stream_stats.h"

namespace telvano::synth_sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes text_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Crc32, MatchesZlibAndDoesNotDependOnHowTheBytesAreSplit) {
  EXPECT_EQ(crc32(Bytes{}), 0u);
  // The well-known check value for this CRC-32 variant, which ties the result to zlib's and not
  // just to itself.
  EXPECT_EQ(crc32(text_bytes("123456789")), 0xCBF43926u);

  const Bytes whole = text_bytes("a SysEx dump arrives in pieces of any size");
  Crc32 pieces;
  // The text has 42 bytes: eight pieces of 5 and a last one of 2, where the min keeps subspan
  // inside the data.
  for (std::size_t i = 0; i < whole.size(); i += 5)
    pieces.update(std::span(whole).subspan(i, std::min<std::size_t>(5, whole.size() - i)));
  EXPECT_EQ(pieces.value(), crc32(whole));
}

struct BlockCase {
  const char* name;
  Bytes bytes;
  std::size_t blocks;
};

TEST(StreamStats, CountsOnlyCompleteSysExBlocks) {
  // A block counts when its F7 arrives while it is still open. In F0 01 90 40 F7 the 90 has
  // already ended it, so the F7 closes nothing.
  const BlockCase cases[] = {
      {"one block", {0xF0, 0x7D, 0x01, 0xF7}, 1},
      {"two blocks", {0xF0, 0x7D, 0x01, 0xF7, 0xF0, 0x02, 0xF7}, 2},
      {"real-time bytes inside", {0xF0, 0x01, 0xF8, 0x02, 0xFE, 0xF7}, 1},
      {"unfinished", {0xF0, 0x01, 0x02}, 0},
      {"end without start", {0x01, 0xF7}, 0},
      {"second start abandons the first", {0xF0, 0x01, 0xF0, 0x02, 0xF7}, 1},
      {"note-on ends the block", {0xF0, 0x01, 0x90, 0x40, 0xF7}, 0},
      {"system common ends the block", {0xF0, 0x01, 0xF1, 0x00, 0xF7}, 0},
  };
  for (const auto& c : cases) {
    StreamStats whole;
    whole.add(c.bytes, 0);
    EXPECT_EQ(whole.blocks(), c.blocks) << c.name;
    EXPECT_EQ(whole.bytes(), c.bytes.size()) << c.name;

    StreamStats one_by_one;
    for (std::uint8_t b : c.bytes) one_by_one.add(Bytes{b}, 0);
    EXPECT_EQ(one_by_one.blocks(), c.blocks) << c.name << ", byte by byte";
    EXPECT_EQ(one_by_one.checksum(), whole.checksum()) << c.name;
  }
}

TEST(StreamStats, TimesRunFromTheFirstArrivalToTheLast) {
  StreamStats stats;
  stats.add(Bytes{0xF0}, 10'000'000'000);
  stats.add(Bytes{0x01, 0x02}, 10'500'000'000);
  stats.add(Bytes{0xF7}, 12'000'000'000);
  EXPECT_DOUBLE_EQ(stats.seconds(), 2.0);
  EXPECT_DOUBLE_EQ(stats.rate(), 1.5);  // 3 intervals between 4 bytes in 2 s
  // The gaps are 0.5 s and 1.5 s; the longer one counts.
  EXPECT_DOUBLE_EQ(stats.max_gap_ms(), 1500.0);

  // Two bytes in a single arrival span no time, so the rate has to be 0 instead of a division by
  // zero.
  StreamStats single;
  single.add(Bytes{0xF0, 0xF7}, 5);
  EXPECT_EQ(single.seconds(), 0.0);
  EXPECT_EQ(single.rate(), 0.0);
  EXPECT_EQ(single.max_gap_ms(), 0.0);
}

TEST(StreamStats, ReportLineHasEveryFigure) {
  StreamStats stats;
  stats.add(Bytes{0xF0, 0x7D, 0x01, 0xF7}, 0);
  stats.add(Bytes{0xFE}, 250'000'000);
  // Five bytes over 0.25 s have 4 intervals, hence rate=16. The late FE adds to the bytes and the
  // time but not to the blocks.
  EXPECT_EQ(format_stats("received", stats),
            "received: bytes=5 blocks=1 checksum=17791d57 seconds=0.250000 rate=16 max_gap_ms=250.000");
  EXPECT_EQ(format_stats("sent", StreamStats(), " dropped=0"),
            "sent: bytes=0 blocks=0 checksum=00000000 seconds=0.000000 rate=0 max_gap_ms=0.000 dropped=0");
}

}  // namespace
}  // namespace telvano::synth_sim
