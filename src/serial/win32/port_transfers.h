#pragma once

#include <chrono>
#include <cstdint>

#include "serial/serial_device.h"
#include "serial/system_contract.h"
#include "serial/worker_events.h"

namespace telvano {

// The transfers of a connection (a read, a write, a wait for a modem-status
// change) as overlapped transfers of the port, each bound to its completion
// event: the port completes a read by the read rule its time-outs give, and
// sets the event, which the worker's wait returns. At most one of each kind
// is outstanding.
//
// A write is complete once its bytes have left the computer, not when the
// driver took them: its completion is held back while the port's output
// queue still holds bytes, since the RTS converter's line is switched to
// another speed right after the last block's completion. A driver that counts
// bytes still in its chip, or never clears its count, would hold it back for
// ever: the wait ends once the queued bytes' line time and a margin have
// passed, and the write is complete then all the same.
//
// A read the port completes with no byte, or ends itself (ERROR_OPERATION_
// ABORTED) although nothing was cancelled, is no end of the line while the
// port still answers: it is started again after a pause, so that a driver
// that does so over and over cannot keep the worker spinning.
class PortTransfers {
 public:
  // How often the output queue is asked while the last bytes drain: one byte
  // at 19200 Bd takes about half a millisecond. A wait's time-out ends at a
  // tick of the system timer, though, every 15.6 ms unless some program has
  // raised its rate, so the drain is clocked, not counted in polls.
  static constexpr std::chrono::milliseconds kDrainPoll{2};
  static constexpr std::chrono::milliseconds kSystemTick{16};
  // Beyond the queued bytes' line time: a USB converter's own buffer and
  // its polling, and two ticks by which the poll may notice the drain late.
  static constexpr std::chrono::milliseconds kDrainMargin =
      std::chrono::milliseconds{100} + 2 * kSystemTick;
  // The pause before a read is started again after an empty or aborted one;
  // the driver keeps what comes meanwhile (155 bytes at 31250 Bd).
  static constexpr std::chrono::milliseconds kReadAgainPause{50};

  // The longest the output queue is waited for after `bytes` were still in
  // it at `speed` Bd.
  static std::chrono::milliseconds DrainLimit(int bytes, int32_t speed);

  explicit PortTransfers(WorkerEvents& events) : events_(events) {}

  // A new connection on this device: nothing is outstanding.
  void begin(SerialDevice& device);

  void start_read(uint8_t* into, int32_t size);
  // The bytes of the last completed read.
  int32_t read_count() const { return read_count_; }

  void start_write(const uint8_t* from, int32_t length);

  void start_status_wait(uint32_t mask);
  // The kEventRing/kEventRlsd changes that completed the last status wait.
  uint32_t status_events() const { return status_events_; }

  // The worker's wait: returns the index of the next event, with the result
  // of a completed transfer taken, or WorkerEvents::kWaitFailed when the wait
  // failed or the line is gone. A read the line's loss cut short is returned
  // with the bytes it holds; the next call ends the connection.
  int next_event();

 private:
  // Each takes the result of its completed transfer; false when there is
  // nothing to hand on yet (the port has not finished, or the written bytes
  // are still draining).
  bool take_read();
  bool take_write();
  bool take_status();
  // Clears a completion event that is no news; false, so it is not handed on.
  bool ignore(int completion);
  // The transfer's result, when the port has given it back; Pending with its
  // completion event cleared when not.
  SerialDevice::Outcome finish(SerialDevice::Transfer which, int completion, uint32_t& moved);
  void check_drain();
  // After a read that gave nothing: ends the line when the port no longer
  // answers, else starts the read again after a pause.
  void read_again_later();
  void read_again_if_due();
  // -1 (no limit) unless a drain or a paused read needs the worker back.
  int wait_limit_ms() const;

  WorkerEvents& events_;
  SerialDevice* device_ = nullptr;
  bool reading_ = false;
  bool writing_ = false;
  bool draining_ = false;
  bool drained_ = false;  // the drained write's completion is on its way
  bool watching_ = false;
  bool line_lost_ = false;
  int32_t read_count_ = 0;
  uint32_t status_events_ = 0;
  std::chrono::steady_clock::time_point drain_deadline_;
  // The read to start again, and when.
  bool read_paused_ = false;
  std::chrono::steady_clock::time_point read_again_at_;
  uint8_t* read_into_ = nullptr;
  int32_t read_size_ = 0;
};

// The engine calls nothing of PortTransfers but what the one declaration
// for every system (system_contract.h) names; the compiler holds this
// system's class to it.
static_assert(PortTransfersContract<PortTransfers, WorkerEvents, SerialDevice>);

}  // namespace telvano
