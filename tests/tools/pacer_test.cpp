#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "synth_sim/core/dump_plan.h"
#include "synth_sim/core/pacer.h"

namespace telvano::synth_sim {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kStart = 1'000'000'000;

// A line with a clock that only moves when the pacer sleeps, optionally late
// by a fixed amount every time, and a port that takes at most `take` bytes an
// offer and refuses every `refuse_every`-th offer outright.
struct FakeLine {
  std::int64_t now = kStart;
  std::int64_t oversleep_ns = 0;
  std::size_t take = SIZE_MAX;
  int refuse_every = 0;
  int stop_after_waits = -1;

  int offers = 0;
  int waits = 0;
  struct Write {
    std::int64_t at;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Write> writes{};

  PacerIo io() {
    return PacerIo{
        .now_ns = [this] { return now; },
        .wait_until_ns =
            [this](std::int64_t t) {
              if (stop_after_waits >= 0 && waits >= stop_after_waits) return false;
              ++waits;
              now = std::max(now, t + oversleep_ns);
              return true;
            },
        .deliver =
            [this](std::span<const std::uint8_t> bytes) -> std::size_t {
              ++offers;
              if (refuse_every && offers % refuse_every == 0) return 0;
              const auto n = std::min(take, bytes.size());
              writes.push_back({now, {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)}});
              return n;
            },
    };
  }

  std::vector<std::uint8_t> all_bytes() const {
    std::vector<std::uint8_t> out;
    for (const auto& w : writes) out.insert(out.end(), w.bytes.begin(), w.bytes.end());
    return out;
  }
};

Plan midi_plan() {
  return make_plan(DumpSpec{.block_sizes = {700, 300}, .gap = 100ms, .clock_interval = 20ms});
}

TEST(Pacer, SendsEveryByteInOrderNeverEarlyAndInSmallWrites) {
  struct Case {
    const char* name;
    std::int64_t oversleep_ns;
    std::size_t take;
    int refuse_every;
  };
  const Case cases[] = {{"punctual", 0, SIZE_MAX, 0},
                        {"late wake-ups", 2'000'000, SIZE_MAX, 0},
                        {"short writes", 0, 3, 0},
                        {"full port now and then", 1'000'000, 5, 3}};
  const Plan plan = midi_plan();
  for (const auto& c : cases) {
    FakeLine line{.oversleep_ns = c.oversleep_ns, .take = c.take, .refuse_every = c.refuse_every};
    ASSERT_TRUE(pace(plan, kStart, 16, line.io())) << c.name;
    EXPECT_EQ(line.all_bytes(), plan.bytes) << c.name;
    std::size_t index = 0;
    for (const auto& w : line.writes) {
      EXPECT_LE(w.bytes.size(), 16u) << c.name;
      for (std::size_t i = 0; i < w.bytes.size(); ++i, ++index)
        ASSERT_GE(w.at, kStart + plan.due_ns[index]) << c.name << ": byte " << index << " went out early";
    }
  }
}

TEST(Pacer, LateWakeUpsDoNotAddUpOverALongDump) {
  // 3,125 bytes at MIDI rate is one second of line time. Waking 1 ms late
  // every time would make it over four seconds if each wait counted from the
  // last; from the start, the dump ends at most one oversleep late.
  const Plan plan = make_plan(DumpSpec{.block_sizes = {3125}});
  FakeLine line{.oversleep_ns = 1'000'000};
  ASSERT_TRUE(pace(plan, kStart, 64, line.io()));
  EXPECT_EQ(line.all_bytes().size(), 3125u);
  EXPECT_LE(line.writes.back().at, kStart + plan.due_ns.back() + 1'000'000);
  // It caught up by writing several due bytes at once.
  EXPECT_GT(std::max_element(line.writes.begin(), line.writes.end(),
                             [](const auto& a, const auto& b) { return a.bytes.size() < b.bytes.size(); })
                ->bytes.size(),
            1u);
}

TEST(Pacer, FlatOutWritesWithoutWaitingUntilAGap) {
  const Plan plan = make_plan(DumpSpec{.block_sizes = {1000, 10}, .gap = 50ms, .bytes_per_second = 0});
  FakeLine line;
  ASSERT_TRUE(pace(plan, kStart, 64, line.io()));
  EXPECT_EQ(line.all_bytes(), plan.bytes);
  EXPECT_EQ(line.waits, 1);
  EXPECT_EQ(line.writes.back().at, kStart + 50'000'000);
}

TEST(Pacer, StopsWhenAskedAndSaysSo) {
  const Plan plan = midi_plan();
  FakeLine line{.stop_after_waits = 10};
  EXPECT_FALSE(pace(plan, kStart, 16, line.io()));
  const auto sent = line.all_bytes();
  EXPECT_LT(sent.size(), plan.bytes.size());
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), plan.bytes.begin()));

  FakeLine refusing{.refuse_every = 1, .stop_after_waits = 0};
  EXPECT_FALSE(pace(plan, kStart, 16, refusing.io())) << "a port that never takes anything must not hang a stop";
}

}  // namespace
}  // namespace telvano::synth_sim
