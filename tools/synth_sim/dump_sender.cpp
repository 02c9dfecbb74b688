/*
 * Runs one thread that writes queued plans to the port and, between them, periodic clock and
 * active-sensing bytes. Other threads queue plans, flip the open state or ask for a stop under
 * mutex_, then wake it. run() takes a plan, drops the lock and lets pace() drive it, calling back
 * into deliver() for the bytes and wait_until() for the time. The figures that deliver() fills are
 * reset by send_dump() and reported at its end.
 */
#include "dump_sender.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <tuple>

#include "byte_files.h"
#include "synth_sim/core/pacer.h"

namespace telvano::synth_sim {
namespace {

using Clock = std::chrono::steady_clock;

// How long one offer of bytes waits for room in a full port before the pacer
// looks again (and, with --drop-when-full, how long a converter would hold on).
constexpr int kRoomWaitMs = 20;

Clock::time_point to_time_point(std::int64_t ns) { return Clock::time_point(std::chrono::nanoseconds(ns)); }

}  // namespace

std::int64_t steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

DumpSender::DumpSender(int fd, LineOutput& out, const Options& options)
    : fd_(fd), out_(out), options_(options), plan_(std::make_shared<const Plan>(make_plan(dump_spec(options)))) {
  // Started in the body, when all members are built, because run() uses them straight away.
  thread_ = std::thread([this] { run(); });
}

DumpSender::~DumpSender() { stop(); }

void DumpSender::request_dump() { queue(plan_); }

void DumpSender::request_send(Plan plan) { queue(std::make_shared<const Plan>(std::move(plan))); }

void DumpSender::queue(std::shared_ptr<const Plan> plan) {
  bool waiting;
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(plan));
    waiting = !open_;
  }
  // Printed with the lock released, so slow output cannot hold up the sender thread.
  if (waiting) out_.line("dump: waiting for the port to open");
  wake_.notify_all();
}

void DumpSender::link_opened() {
  {
    std::lock_guard lock(mutex_);
    open_ = true;
    open_since_ns_ = steady_now_ns();
  }
  // Mirrors open_ as an atomic, since deliver() runs without mutex_.
  link_open_ = true;
  wake_.notify_all();
}

void DumpSender::link_closed() {
  link_open_ = false;
  {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  wake_.notify_all();
}

void DumpSender::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // The destructor may come after an explicit stop(); the thread is then already joined and this
  // is skipped.
  if (thread_.joinable()) thread_.join();
}

bool DumpSender::wait_until(std::int64_t at_ns) {
  std::unique_lock lock(mutex_);
  // Only stopping_ ends the wait early; a new request or a link change wakes it and it sleeps on.
  // A time already past returns at once, which lets pace() use it as a plain check for a stop.
  return !wake_.wait_until(lock, to_time_point(at_ns), [this] { return stopping_; });
}

void DumpSender::run() {
  const std::int64_t clock_ns = std::chrono::nanoseconds(options_.clock).count();
  const std::int64_t sensing_ns = std::chrono::nanoseconds(options_.sensing).count();
  const std::int64_t settle_ns = std::chrono::nanoseconds(options_.settle).count();
  constexpr std::int64_t kNever = INT64_MAX;
  std::int64_t next_clock = kNever;
  std::int64_t next_sensing = kNever;
  bool was_open = false;

  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const std::int64_t now = steady_now_ns();
    if (open_ != was_open) {
      was_open = open_;
      // The first byte comes one full period after opening; a period of 0 leaves the timer at
      // kNever, which is off.
      next_clock = open_ && clock_ns ? now + clock_ns : kNever;
      next_sensing = open_ && sensing_ns ? now + sensing_ns : kNever;
    }
    if (open_ && !pending_.empty() && now >= open_since_ns_ + settle_ns) {
      const auto plan = std::move(pending_.front());
      pending_.pop_front();
      // Unlocked for the whole dump, so requests can queue and the link can change meanwhile. The
      // local pointer keeps the plan alive.
      lock.unlock();
      send_dump(*plan);
      lock.lock();
      // The dump carried its own real-time bytes; carry on from its end.
      const std::int64_t end = steady_now_ns();
      if (next_clock != kNever) next_clock = end + clock_ns;
      if (next_sensing != kNever) next_sensing = end + sensing_ns;
      continue;
    }
    for (auto [next, period, byte] : {std::tuple{&next_clock, clock_ns, kClock},
                                      std::tuple{&next_sensing, sensing_ns, kActiveSensing}}) {
      if (*next <= now) {
        lock.unlock();
        send_idle_byte(byte);
        lock.lock();
        *next += period;
        // With next at 100, a period of 10 and now at 135, next moves to 110, still past, so it
        // becomes 145: one byte goes out, not four.
        if (*next <= now) *next = now + period;  // fell behind: skip, as a busy instrument would
      }
    }
    std::int64_t wake_at = std::min(next_clock, next_sensing);
    if (open_ && !pending_.empty()) wake_at = std::min(wake_at, open_since_ns_ + settle_ns);
    if (wake_at == kNever) {
      wake_.wait(lock);
    } else if (wake_at > steady_now_ns()) {
      wake_.wait_until(lock, to_time_point(wake_at));
    }
  }
}

// The result is ignored: an idle byte that finds no room is lost, and it stays out of the dump's
// figures.
void DumpSender::send_idle_byte(std::uint8_t byte) { deliver(std::span(&byte, 1), false); }

// Returns how many bytes the pacer may count as done, whether written or lost; 0 makes it offer
// the same bytes again.
std::size_t DumpSender::deliver(std::span<const std::uint8_t> bytes, bool record) {
  auto drop = [&] {
    if (record) dropped_ += bytes.size();
    return bytes.size();
  };
  if (!link_open_) return drop();
  pollfd p{fd_, POLLOUT, 0};
  if (poll(&p, 1, options_.drop_when_full ? 0 : kRoomWaitMs) < 0) return 0;
  // Tested before POLLOUT, so a port that reports both gets no bytes after a hang-up.
  if (p.revents & POLLHUP) return drop();
  if (!(p.revents & POLLOUT)) return options_.drop_when_full ? drop() : 0;
  const ssize_t n = write(fd_, bytes.data(), bytes.size());
  if (n < 0) {
    if (errno == EAGAIN || errno == EINTR) return options_.drop_when_full ? drop() : 0;
    return drop();  // EIO: the tool closed the port just now
  }
  if (record) {
    const auto written = bytes.first(static_cast<std::size_t>(n));
    sent_.add(written, steady_now_ns());
    if (!options_.save_sent.empty()) sent_bytes_.insert(sent_bytes_.end(), written.begin(), written.end());
    // A converter with a full buffer loses the rest of what it was given.
    if (options_.drop_when_full) {
      // Of 10 bytes with 4 written, 6 count as dropped and all 10 as done; without the option 4 is
      // returned and the other 6 are offered again.
      dropped_ += bytes.size() - written.size();
      return bytes.size();
    }
  }
  return static_cast<std::size_t>(n);
}

void DumpSender::send_dump(const Plan& plan) {
  sent_ = StreamStats();
  sent_bytes_.clear();
  dropped_ = 0;
  char start[160];
  std::snprintf(start, sizeof start, "dump: start bytes=%zu blocks=%zu planned_seconds=%.6f", plan.bytes.size(),
                plan.blocks, plan.due_ns.empty() ? 0.0 : static_cast<double>(plan.due_ns.back()) / 1e9);
  out_.line(start);

  PacerIo io{
      .now_ns = steady_now_ns,
      .wait_until_ns = [this](std::int64_t at) { return wait_until(at); },
      .deliver = [this](std::span<const std::uint8_t> bytes) { return deliver(bytes, true); },
  };
  // The start time is taken after the start line is printed, so printing uses up none of the
  // schedule.
  const bool finished = pace(plan, steady_now_ns(), options_.write_size, io);
  // A stopped dump saves no file and prints no "sent" line.
  if (!finished) {
    out_.line("dump: stopped bytes=" + std::to_string(sent_.bytes()));
    return;
  }
  if (!options_.save_sent.empty() && !write_bytes(options_.save_sent, sent_bytes_))
    std::fprintf(stderr, "synth-sim: cannot write %s\n", options_.save_sent.c_str());
  out_.line(format_stats("sent", sent_, " dropped=" + std::to_string(dropped_)));
}

}  // namespace telvano::synth_sim
