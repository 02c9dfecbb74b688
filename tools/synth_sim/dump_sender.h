#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "line_output.h"
#include "synth_sim/core/dump_plan.h"
#include "synth_sim/core/options.h"
#include "synth_sim/core/stream_stats.h"

namespace telvano::synth_sim {

// Everything the simulator puts on the line, on a thread of its own so the
// pacing never waits for the receiving side: dumps, and between them the
// clock and active-sensing bytes an instrument keeps sending.
class DumpSender {
 public:
  DumpSender(int fd, LineOutput& out, const Options& options);
  ~DumpSender();
  DumpSender(const DumpSender&) = delete;
  DumpSender& operator=(const DumpSender&) = delete;

  // Queues one dump; it starts once the port has been open for the settle
  // time.
  void request_dump();
  // Queues other blocks (the memory's), sent in the dump's pace.
  void request_send(Plan plan);
  void link_opened();
  void link_closed();
  // Stops a running dump where it is and ends the thread.
  void stop();

 private:
  void run();
  void queue(std::shared_ptr<const Plan> plan);
  void send_dump(const Plan& plan);
  void send_idle_byte(std::uint8_t byte);
  // Writes what the port takes now, after waiting a little for room. Bytes
  // go nowhere while nobody has the port open, as on a real line.
  std::size_t deliver(std::span<const std::uint8_t> bytes, bool record);
  bool wait_until(std::int64_t at_ns);

  const int fd_;
  LineOutput& out_;
  const Options& options_;
  const std::shared_ptr<const Plan> plan_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::deque<std::shared_ptr<const Plan>> pending_;
  bool open_ = false;
  std::int64_t open_since_ns_ = 0;
  std::atomic<bool> link_open_{false};

  // The dump being sent; touched by the sender thread only.
  StreamStats sent_;
  std::vector<std::uint8_t> sent_bytes_;
  std::size_t dropped_ = 0;

  std::thread thread_;
};

std::int64_t steady_now_ns();

}  // namespace telvano::synth_sim
