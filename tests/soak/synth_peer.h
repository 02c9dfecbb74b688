#pragma once

// The synthesizer's side of the soak's pseudo-terminal, in the test's own
// process: one thread owns the master, reads everything the tool writes,
// sends clock (F8) and active sensing (FE) while asked to, sends dumps in
// random pieces at a random pace, and hangs up the line on request.
//
// A hang-up throws away what the tool has not read yet (the kernel flushes
// the line), so before it closes the master the peer waits until the tool
// has taken every byte sent: what the tool then lacks, the tool lost.

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "support/pty_pair.h"

namespace telvano {

namespace soak {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

inline constexpr uint8_t kClock = 0xF8;
inline constexpr uint8_t kSensing = 0xFE;

// A dump as the synthesizer sends it.
struct DumpPlan {
  Bytes bytes;                 // clock and sensing are mixed in while sending
  std::vector<size_t> blockStarts;  // where a pause between blocks may fall
  size_t firstWrite = 0;       // bytes that leave in the very first write
  int maxPiece = 32;
  int maxPauseMs = 2;
  int maxBlockGapMs = 60;
  // Hang up once this many bytes of the dump have gone out and been read.
  std::optional<size_t> hangUpAfter;
  int hangUpDelayMs = 0;       // between the tool's read and the hang-up
};

class SynthPeer {
 public:
  SynthPeer(PtyPair& pty, uint32_t seed) : pty_(pty), rng_(seed) {
    thread_ = std::thread([this] { loop(); });
  }
  ~SynthPeer() {
    stop_ = true;
    thread_.join();
  }
  SynthPeer(const SynthPeer&) = delete;
  SynthPeer& operator=(const SynthPeer&) = delete;

  // Clock and active sensing, as an instrument sends them all the time.
  void setRealTime(bool on) { realTime_ = on; }

  void send(DumpPlan plan) {
    std::lock_guard lock(m_);
    plan_ = std::move(plan);
    sent_ = 0;
    nextPiece_ = Clock::now();
    dumpDone_ = plan_.bytes.empty();
  }
  bool dumpDone() const { return dumpDone_; }
  size_t dumpSent() {
    std::lock_guard lock(m_);
    return sent_;
  }

  // Hangs up as soon as the tool has read what was sent.
  void hangUp(int delayMs = 0) {
    hangUpDelayMs_ = delayMs;
    hangUpWanted_ = true;
  }
  // Hangs up once the tool has written this many bytes in all.
  void hangUpAfterReceived(size_t count) { hangUpAfterReceived_ = count; }
  bool hungUp() const { return hungUp_; }
  // The tool had not read everything when the peer gave up waiting and hung
  // up anyway: bytes it lacks then need not be its fault.
  bool hungUpUnread() const { return hungUpUnread_; }

  Bytes received() {
    std::lock_guard lock(m_);
    return received_;
  }
  size_t receivedCount() {
    std::lock_guard lock(m_);
    return received_.size();
  }
  // A write that could not go out within its limit.
  bool writeFailed() const { return writeFailed_; }

 private:
  void drain() {
    const int fd = pty_.master();
    if (fd < 0) return;
    uint8_t buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) return;
      std::lock_guard lock(m_);
      received_.insert(received_.end(), buffer, buffer + n);
    }
  }

  bool writeAll(const Bytes& bytes) {
    const auto end = Clock::now() + std::chrono::seconds(3);
    size_t done = 0;
    while (done < bytes.size()) {
      drain();
      const ssize_t n = ::write(pty_.master(), bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
      if (stop_ || Clock::now() > end) return false;
      pollfd p{pty_.master(), POLLOUT, 0};
      ::poll(&p, 1, 5);
    }
    return true;
  }

  void doHangUp() {
    realTime_ = false;
    // The tool reads within milliseconds; a tool that does not read for two
    // seconds has stalled, and the hang-up comes all the same.
    const auto end = Clock::now() + std::chrono::seconds(2);
    while (pty_.inputQueued() > 0 && Clock::now() < end) {
      drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    hungUpUnread_ = pty_.inputQueued() > 0;
    if (hangUpDelayMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hangUpDelayMs_));
    drain();
    pty_.closeMaster();
    hungUp_ = true;
    dumpDone_ = true;
  }

  int between(int low, int high) {
    return low + static_cast<int>(rng_() % static_cast<uint32_t>(high - low + 1));
  }

  // The next piece of the dump, if one is due; real-time bytes may sit
  // inside it, as they may anywhere in MIDI.
  bool nextPiece(Bytes& piece) {
    std::lock_guard lock(m_);
    if (dumpDone_ || Clock::now() < nextPiece_) return false;
    const size_t total = plan_.bytes.size();
    size_t n = sent_ == 0 && plan_.firstWrite > 0 ? plan_.firstWrite
                                                  : static_cast<size_t>(between(1, plan_.maxPiece));
    for (size_t start : plan_.blockStarts) {
      if (start > sent_ && start < sent_ + n) n = start - sent_;
    }
    if (plan_.hangUpAfter && *plan_.hangUpAfter > sent_ && *plan_.hangUpAfter < sent_ + n) {
      n = *plan_.hangUpAfter - sent_;
    }
    n = std::min(n, total - sent_);
    piece.assign(plan_.bytes.begin() + static_cast<long>(sent_),
                 plan_.bytes.begin() + static_cast<long>(sent_ + n));
    if (realTime_ && piece.size() > 1 && rng_() % 8 == 0) {
      piece.insert(piece.begin() + between(1, static_cast<int>(piece.size()) - 1),
                   rng_() % 2 ? kClock : kSensing);
    }
    sent_ += n;
    int pause = between(0, plan_.maxPauseMs);
    for (size_t start : plan_.blockStarts) {
      if (start == sent_) pause += between(0, plan_.maxBlockGapMs);
    }
    nextPiece_ = Clock::now() + std::chrono::milliseconds(pause);
    if (plan_.hangUpAfter && sent_ >= *plan_.hangUpAfter) {
      hangUpDelayMs_ = plan_.hangUpDelayMs;
      hangUpWanted_ = true;
    }
    if (sent_ >= total) dumpDone_ = true;
    return true;
  }

  void loop() {
    auto nextClock = Clock::now();
    auto nextSensing = Clock::now();
    while (!stop_) {
      if (hungUp_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      drain();
      const size_t after = hangUpAfterReceived_;
      if (hangUpWanted_ || (after > 0 && receivedCount() >= after)) {
        doHangUp();
        continue;
      }
      const auto now = Clock::now();
      if (realTime_ && now >= nextClock) {
        if (!writeAll({kClock})) writeFailed_ = true;
        nextClock = now + std::chrono::milliseconds(between(5, 40));
      }
      if (realTime_ && now >= nextSensing) {
        if (!writeAll({kSensing})) writeFailed_ = true;
        nextSensing = now + std::chrono::milliseconds(between(100, 300));
      }
      Bytes piece;
      if (nextPiece(piece)) {
        if (!writeAll(piece)) writeFailed_ = true;
        continue;
      }
      pollfd p{pty_.master(), POLLIN, 0};
      ::poll(&p, 1, 1);
    }
  }

  PtyPair& pty_;
  std::mt19937 rng_;
  std::mutex m_;
  DumpPlan plan_;
  size_t sent_ = 0;
  Clock::time_point nextPiece_{};
  Bytes received_;
  std::atomic<bool> stop_{false}, realTime_{false}, dumpDone_{true};
  std::atomic<bool> hangUpWanted_{false}, hungUp_{false}, hungUpUnread_{false}, writeFailed_{false};
  std::atomic<int> hangUpDelayMs_{0};
  std::atomic<size_t> hangUpAfterReceived_{0};
  std::thread thread_;  // last: it starts once everything above is made
};

}  // namespace soak

}  // namespace telvano
