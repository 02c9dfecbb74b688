#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "serial/serial_device.h"

namespace telvano {

// A serial device without hardware, for the engine's tests. It records what
// the engine asks of it and answers as scripted: it can refuse each step of
// an opening, hand over bytes that have arrived, take a write only in part,
// fail a transfer, hold bytes in its output queue, and show any modem status.
// Everything goes through one mutex, since the engine's worker and the test
// thread use it at the same time.
class FakeSerialDevice final : public SerialDevice {
 public:
  // --- scripted answers ---
  void set_present(bool present) { locked([&] { present_ = present; }); }
  void refuse_mask(bool refuse) { locked([&] { refuse_mask_ = refuse; }); }
  void refuse_byte_reads(bool refuse) { locked([&] { refuse_byte_reads_ = refuse; }); }
  void refuse_settings(bool refuse) { locked([&] { refuse_settings_ = refuse; }); }
  // The errno every failed step reports.
  void set_error(int error) { locked([&] { error_ = error; }); }
  void set_output_queue(int bytes) { locked([&] { output_queue_ = bytes; }); }
  void set_modem_status(ModemStatus status) { locked([&] { status_ = status; }); }
  // Bytes that have come in on the line, for the next reads.
  void arrive(const std::vector<uint8_t>& bytes) {
    locked([&] { input_.insert(input_.end(), bytes.begin(), bytes.end()); });
  }
  // A read or write that finds the line gone (-1).
  void fail_reads(bool fail) { locked([&] { fail_reads_ = fail; }); }
  int read_calls() const { return copy(read_calls_); }
  void fail_writes(bool fail) { locked([&] { fail_writes_ = fail; }); }
  // How many bytes the device takes from now on before its buffer is full;
  // -1: no limit.
  void set_write_room(long bytes) { locked([&] { write_room_ = bytes; }); }
  // Called with every set of settings the device takes, on the caller's thread.
  std::function<void(const LineSettings&)> on_apply;

  // --- what happened ---
  std::vector<std::string> opened_paths() const { return copy(opened_paths_); }
  std::vector<LineSettings> applied() const { return copy(applied_); }
  std::vector<uint8_t> written() const { return copy(written_); }
  int closes() const { return copy(closes_); }
  int status_queries() const { return copy(status_queries_); }
  int queue_queries() const { return copy(queue_queries_); }
  std::size_t unread() const { return copy(input_).size(); }
  bool open_now() const { return copy(open_); }

  // --- SerialDevice ---
  bool open(const char* path) override {
    std::lock_guard lock(mutex_);
    opened_paths_.push_back(path);
    open_ = present_;
    return open_;
  }
  void close() override {
    std::lock_guard lock(mutex_);
    if (open_) ++closes_;
    open_ = false;
  }
  bool is_open() const override { return open_now(); }
  int poll_fd() const override { return -1; }
  long read(uint8_t* into, std::size_t max) override {
    std::lock_guard lock(mutex_);
    ++read_calls_;
    if (fail_reads_) return -1;
    const std::size_t n = std::min(max, input_.size());
    std::copy_n(input_.begin(), n, into);
    input_.erase(input_.begin(), input_.begin() + static_cast<long>(n));
    return static_cast<long>(n);
  }
  long write(const uint8_t* from, std::size_t length) override {
    std::lock_guard lock(mutex_);
    if (fail_writes_) return -1;
    if (write_room_ >= 0) length = std::min(length, static_cast<std::size_t>(write_room_));
    if (write_room_ > 0) write_room_ -= static_cast<long>(length);
    written_.insert(written_.end(), from, from + length);
    return static_cast<long>(length);
  }
  int output_queue() override {
    std::lock_guard lock(mutex_);
    ++queue_queries_;
    return output_queue_;
  }
  int last_error() const override { return copy(error_); }
  bool watch_modem_status(uint32_t) override { return !copy(refuse_mask_); }
  bool set_byte_reads() override { return !copy(refuse_byte_reads_); }
  ApplyResult apply(const LineSettings& settings) override {
    {
      std::lock_guard lock(mutex_);
      if (refuse_settings_) return ApplyResult::Refused;
      applied_.push_back(settings);
    }
    if (on_apply) on_apply(settings);
    return ApplyResult::Applied;
  }
  bool modem_status(ModemStatus& status) override {
    std::lock_guard lock(mutex_);
    ++status_queries_;
    status = status_;
    return true;
  }

 private:
  template <typename F>
  void locked(F f) {
    std::lock_guard lock(mutex_);
    f();
  }
  template <typename T>
  T copy(const T& value) const {
    std::lock_guard lock(mutex_);
    return value;
  }

  mutable std::mutex mutex_;
  bool present_ = true;
  bool open_ = false;
  bool refuse_mask_ = false;
  int error_ = 0;
  bool refuse_byte_reads_ = false;
  bool refuse_settings_ = false;
  int output_queue_ = 0;
  std::deque<uint8_t> input_;
  bool fail_reads_ = false;
  bool fail_writes_ = false;
  long write_room_ = -1;
  int queue_queries_ = 0;
  ModemStatus status_{};
  std::vector<std::string> opened_paths_;
  std::vector<LineSettings> applied_;
  std::vector<uint8_t> written_;
  int closes_ = 0;
  int status_queries_ = 0;
  int read_calls_ = 0;
};

}  // namespace telvano
