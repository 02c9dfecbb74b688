#include "synth_sim/core/dump_plan.h"

#include <algorithm>
#include <cmath>

namespace telvano::synth_sim {

std::vector<std::uint8_t> make_block(std::size_t index, std::size_t size) {
  std::vector<std::uint8_t> block;
  block.reserve(size);
  block.push_back(0xF0);
  block.push_back(kManufacturerId);
  std::uint32_t x = 0x9E3779B9u ^ (static_cast<std::uint32_t>(index + 1) * 0x85EBCA6Bu);
  for (std::size_t i = 2; i + 1 < size; ++i) {
    x ^= x << 13;  // xorshift32
    x ^= x >> 17;
    x ^= x << 5;
    block.push_back(static_cast<std::uint8_t>((x >> 24) & 0x7F));
  }
  block.push_back(0xF7);
  return block;
}

std::vector<std::vector<std::uint8_t>> make_blocks(const std::vector<std::size_t>& sizes) {
  std::vector<std::vector<std::uint8_t>> blocks;
  blocks.reserve(sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) blocks.push_back(make_block(i, sizes[i]));
  return blocks;
}

namespace {

// A repeating real-time byte. `next` is in placement line time.
struct Ticker {
  std::uint8_t byte;
  double interval;
  double next;
  bool on() const { return interval > 0; }
};

class PlanBuilder {
 public:
  explicit PlanBuilder(const DumpSpec& spec)
      : paced_(spec.bytes_per_second > 0),
        slot_(1e9 / (paced_ ? spec.bytes_per_second : kMidiBytesPerSecond)),
        tickers_{{kClock, static_cast<double>(spec.clock_interval.count()), 0},
                 {kActiveSensing, static_cast<double>(spec.sensing_interval.count()), 0}} {
    for (auto& t : tickers_) t.next = t.interval;
  }

  // Silence of `length`, with the real-time bytes that fall into it.
  void gap(double length) {
    const double start = line_;
    const double end = line_ + length;
    for (;;) {
      Ticker* t = earliest();
      if (!t || t->next >= end) break;
      line_ = std::max(line_, t->next);
      emit(t->byte, paced_ ? line_ : wall_ + (line_ - start));
      advance(*t);
    }
    line_ = std::max(line_, end);
    wall_ += length;
  }

  void data(std::uint8_t byte) {
    // At most one byte from each ticker before each data byte: a ticker faster
    // than the line then slows the dump down instead of starving it.
    for (auto& t : tickers_) {
      if (t.on() && t.next <= line_) {
        emit(t.byte, paced_ ? line_ : wall_);
        advance(t);
      }
    }
    emit(byte, paced_ ? line_ : wall_);
  }

  Plan take() { return std::move(plan_); }

 private:
  Ticker* earliest() {
    Ticker* best = nullptr;
    for (auto& t : tickers_)
      if (t.on() && (!best || t.next < best->next)) best = &t;
    return best;
  }

  void advance(Ticker& t) {
    t.next += t.interval;
    if (t.next < line_) t.next = line_;
  }

  void emit(std::uint8_t byte, double due) {
    plan_.bytes.push_back(byte);
    plan_.due_ns.push_back(std::llround(due));
    line_ += slot_;
  }

  bool paced_;
  double slot_;
  double line_ = 0;  // placement line time, ns
  double wall_ = 0;  // flat out: time taken by gaps so far, ns
  Ticker tickers_[2];
  Plan plan_;
};

}  // namespace

Plan make_plan(const DumpSpec& spec) { return make_plan(spec, make_blocks(spec.block_sizes)); }

Plan make_plan(const DumpSpec& spec, const std::vector<std::vector<std::uint8_t>>& blocks) {
  PlanBuilder builder(spec);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0) builder.gap(static_cast<double>(spec.gap.count()));
    for (std::uint8_t b : blocks[i]) builder.data(b);
  }
  Plan plan = builder.take();
  plan.blocks = blocks.size();
  return plan;
}

}  // namespace telvano::synth_sim
