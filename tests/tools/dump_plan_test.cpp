#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "synth_sim/core/dump_plan.h"

namespace telvano::synth_sim {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t kMidiSlotNs = 320'000;  // one byte at 3125 bytes/s

bool is_realtime(std::uint8_t b) { return b == kClock || b == kActiveSensing; }

Bytes without_realtime(const Bytes& bytes) {
  Bytes out;
  std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(out), [](std::uint8_t b) { return !is_realtime(b); });
  return out;
}

Bytes concatenated_blocks(const std::vector<std::size_t>& sizes) {
  Bytes out;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const Bytes block = make_block(i, sizes[i]);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

TEST(DumpBlock, IsOneSysExMessageOfTheGivenSize) {
  for (std::size_t size : {3u, 4u, 130u, 1000u}) {
    const Bytes block = make_block(7, size);
    ASSERT_EQ(block.size(), size);
    EXPECT_EQ(block.front(), 0xF0);
    EXPECT_EQ(block[1], kManufacturerId);
    EXPECT_EQ(block.back(), 0xF7);
    EXPECT_TRUE(std::all_of(block.begin() + 1, block.end() - 1, [](std::uint8_t b) { return b < 0x80; }))
        << "size " << size;
  }
}

TEST(DumpBlock, ContentIsRepeatableDiffersPerBlockAndHasNoShortPeriod) {
  EXPECT_EQ(make_block(3, 500), make_block(3, 500));
  EXPECT_NE(make_block(0, 500), make_block(1, 500));
  // A period of 128 or less would let a lost or doubled chunk of the tool's
  // writes line up again unnoticed.
  const Bytes block = make_block(0, 2000);
  const Bytes data(block.begin() + 2, block.end() - 1);
  for (std::size_t period = 1; period <= 128; ++period)
    EXPECT_FALSE(std::equal(data.begin() + period, data.end(), data.begin())) << "period " << period;
}

TEST(DumpPlan, PacesBlocksInLineTimeWithGapsBetweenThem) {
  struct Case {
    const char* name;
    double rate;
    std::int64_t slot_ns;  // 0: flat out
  };
  const Case cases[] = {{"midi", kMidiBytesPerSecond, kMidiSlotNs},
                        {"10x", 10 * kMidiBytesPerSecond, kMidiSlotNs / 10},
                        {"max", 0, 0}};
  const std::vector<std::size_t> sizes = {100, 2000, 3};
  for (const auto& c : cases) {
    DumpSpec spec{.block_sizes = sizes, .gap = 250ms, .bytes_per_second = c.rate};
    const Plan plan = make_plan(spec);
    EXPECT_EQ(plan.bytes, concatenated_blocks(sizes)) << c.name;
    EXPECT_EQ(plan.blocks, 3u) << c.name;
    ASSERT_EQ(plan.due_ns.size(), plan.bytes.size()) << c.name;
    EXPECT_EQ(plan.due_ns[0], 0) << c.name;
    EXPECT_EQ(plan.due_ns[99], 99 * c.slot_ns) << c.name;
    EXPECT_EQ(plan.due_ns[100], 100 * c.slot_ns + 250'000'000) << c.name << ": first byte after the gap";
    EXPECT_EQ(plan.due_ns[2100], 2100 * c.slot_ns + 500'000'000) << c.name << ": after the second gap";
  }
}

TEST(DumpPlan, SendsBlocksOfAnyContentInTheDumpsShape) {
  // An instrument's memory: its own blocks, the dump's pace and gaps; the
  // dump's block sizes do not matter.
  const std::vector<Bytes> blocks = {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0x03, 0xF7}};
  const Plan plan = make_plan(DumpSpec{.block_sizes = {999}, .gap = 10ms, .clock_interval = 2ms}, blocks);
  EXPECT_EQ(plan.blocks, 2u);
  EXPECT_EQ(without_realtime(plan.bytes), (Bytes{0xF0, 0x01, 0xF7, 0xF0, 0x02, 0x03, 0xF7}));
  ASSERT_EQ(plan.due_ns.size(), plan.bytes.size());
  // The clock ticks in the gap; the second block starts after it.
  const auto second = std::find(plan.bytes.begin() + 1, plan.bytes.end(), 0xF0) - plan.bytes.begin();
  EXPECT_GE(plan.due_ns[second], 10'000'000 + 3 * kMidiSlotNs);
  EXPECT_GT(std::count(plan.bytes.begin(), plan.bytes.end(), kClock), 0);
  EXPECT_TRUE(make_plan(DumpSpec{.block_sizes = {999}}, {}).bytes.empty());
}

TEST(DumpPlan, MixesInRealTimeBytesOnTheirIntervalsWithoutTouchingTheDump) {
  const std::vector<std::size_t> sizes = {3000, 3000};
  DumpSpec spec{.block_sizes = sizes, .gap = 500ms, .clock_interval = 20ms, .sensing_interval = 300ms};
  const Plan plan = make_plan(spec);

  EXPECT_EQ(without_realtime(plan.bytes), concatenated_blocks(sizes));
  EXPECT_TRUE(std::is_sorted(plan.due_ns.begin(), plan.due_ns.end()));

  // The k-th F8 goes out at k * 20 ms, or in the next slot or two when the
  // line is busy with another real-time byte at that moment; FE likewise.
  for (auto [byte, interval_ns] : {std::pair{kClock, 20'000'000}, std::pair{kActiveSensing, 300'000'000}}) {
    std::int64_t k = 0;
    for (std::size_t i = 0; i < plan.bytes.size(); ++i) {
      if (plan.bytes[i] != byte) continue;
      ++k;
      EXPECT_GE(plan.due_ns[i], k * interval_ns) << "byte " << std::hex << int(byte) << std::dec << " #" << k;
      EXPECT_LT(plan.due_ns[i], k * interval_ns + 2 * kMidiSlotNs) << "#" << k;
    }
    // None missing up to the end of the dump.
    EXPECT_EQ(k, plan.due_ns.back() / interval_ns) << std::hex << int(byte);
  }
  // Some of them fall inside blocks, where the tool has to drop them.
  const auto first_f7 = std::find(plan.bytes.begin(), plan.bytes.end(), 0xF7);
  EXPECT_NE(std::find(plan.bytes.begin(), first_f7, kClock), first_f7);
}

TEST(DumpPlan, FlatOutPutsRealTimeBytesWhereMidiRateWould) {
  DumpSpec spec{.block_sizes = {1000, 1000}, .gap = 100ms, .clock_interval = 20ms, .sensing_interval = 300ms};
  const Plan at_midi = make_plan(spec);
  spec.bytes_per_second = 0;
  const Plan flat_out = make_plan(spec);
  EXPECT_EQ(flat_out.bytes, at_midi.bytes);
  // Only the gap takes time.
  EXPECT_EQ(flat_out.due_ns[999], 0);
  EXPECT_EQ(flat_out.due_ns.back(), 100'000'000);
}

TEST(DumpPlan, RealTimeFasterThanTheLineSlowsTheDumpButEndsIt) {
  // 100 bytes/s is one byte per 10 ms; a clock every ms cannot keep up.
  DumpSpec spec{.block_sizes = {50}, .clock_interval = 1ms, .bytes_per_second = 100};
  const Plan plan = make_plan(spec);
  EXPECT_EQ(without_realtime(plan.bytes), make_block(0, 50));
  EXPECT_LE(plan.bytes.size(), 2 * 50u);
}

}  // namespace
}  // namespace telvano::synth_sim
