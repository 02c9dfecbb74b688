#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "serial/serial_event.h"
#include "serial/serial_link.h"

namespace telvano {

// Collects the engine's reports as its handler, on the worker thread, and lets
// the test thread wait for them. A DataArrived keeps the bytes of its chunk.
class ReportRecorder {
 public:
  using Clock = std::chrono::steady_clock;
  struct Report {
    SerialEvent code;
    std::vector<uint8_t> bytes;
    Clock::time_point at;
  };

  // Call receive_done after each chunk, as the tool's handler does.
  bool auto_receive_done = true;
  // Runs inside the handler, before the report is recorded.
  std::function<void(SerialLink&, SerialEvent)> then;

  SerialEventHandler handler() {
    return [this](SerialLink& link, int code) { record(link, code); };
  }

  std::vector<Report> reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
  }
  std::vector<SerialEvent> codes() const {
    std::vector<SerialEvent> out;
    for (const auto& r : reports()) out.push_back(r.code);
    return out;
  }
  int count(SerialEvent code) const {
    int n = 0;
    for (const auto& r : reports()) n += r.code == code;
    return n;
  }
  // Every byte delivered by DataArrived, in order.
  std::vector<uint8_t> received() const {
    std::vector<uint8_t> out;
    for (const auto& r : reports()) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    return out;
  }

  // Waits until `code` has been reported at least `times` times.
  bool wait_for(SerialEvent code, int times = 1, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      int n = 0;
      for (const auto& r : reports_) n += r.code == code;
      return n >= times;
    });
  }
  bool wait_for_bytes(std::size_t total, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      std::size_t n = 0;
      for (const auto& r : reports_) n += r.bytes.size();
      return n >= total;
    });
  }

 private:
  void record(SerialLink& link, int raw) {
    const auto code = static_cast<SerialEvent>(raw);
    Report r{code, {}, Clock::now()};
    if (code == SerialEvent::DataArrived) {
      r.bytes.assign(link.receive_data(), link.receive_data() + link.receive_count());
    }
    // Before the report is seen, so a test that waited for it also sees what
    // the hook did.
    if (then) then(link, code);
    {
      std::lock_guard lock(mutex_);
      reports_.push_back(std::move(r));
    }
    changed_.notify_all();
    if (code == SerialEvent::DataArrived && auto_receive_done) link.receive_done();
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Report> reports_;
};

}  // namespace telvano
