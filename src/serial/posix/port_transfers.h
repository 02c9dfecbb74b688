#pragma once

#include <chrono>
#include <cstdint>

#include "serial/serial_device.h"
#include "serial/system_contract.h"
#include "serial/worker_events.h"

namespace telvano {

// Plain POSIX: poll() on the device's descriptor, through the wait of the
// system's WorkerEvents (PortWatch, PortReady), which each system gives in
// its own folder with the wake-up channel it has (an eventfd on Linux).
//
// The transfers of a connection (a read, a write, a wait for a modem-status
// change), each started once and then moved on by the worker between its
// waits: it polls the port, reads and writes without blocking, and signals
// ReadDone, WriteDone or StatusDone (marks them: the worker itself is the one
// to see them) when a transfer is complete. At most one of each kind is
// outstanding.
//
// The read rule: wait without limit for the first byte; then complete as soon
// as the read holds its size, or when no further byte has come for 80 ms.
// While a read holds some bytes but not its size, the worker does not wake
// for each further byte: it lets them gather for kGather and takes them in
// one go. At MIDI rate a byte comes every 0.32 ms, so a read of 8 costs two
// or three wake-ups instead of eight; a read is complete at most kGather
// later than its last byte came, and the 80 ms of silence are counted from
// the gathered bytes' read.
// A write is complete once its bytes have left the computer, not when write()
// took them: the kernel queues them in the driver, and the RTS converter's line is
// switched to another speed right after the last block's completion.
class PortTransfers {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kReadGap{80};
  static constexpr std::chrono::milliseconds kGather{2};
  // How often the output queue is asked while the last bytes drain: one byte
  // at 19200 Bd takes about half a millisecond.
  static constexpr std::chrono::milliseconds kDrainPoll{2};
  // A tty has no readiness descriptor for the modem inputs; they are sampled.
  static constexpr std::chrono::milliseconds kStatusPoll{10};

  explicit PortTransfers(WorkerEvents& events) : events_(events) {}

  // A new connection on this device: nothing is outstanding.
  void begin(SerialDevice& device);

  void start_read(uint8_t* into, int32_t size);
  // The bytes of the last completed read.
  int32_t read_count() const { return read_fill_; }

  void start_write(const uint8_t* from, int32_t length);

  void start_status_wait(uint32_t mask);
  // The kEventRing/kEventRlsd changes that completed the last status wait.
  uint32_t status_events() const { return status_events_; }

  // What the worker's sleep must watch, and for how long at most (-1: no limit).
  WorkerEvents::PortWatch watch() const;
  int timeout_ms(Clock::time_point now) const;

  // The worker's wait: sleeps until one of the events is signalled, moving
  // the transfers on whenever the port or a time-out wakes it, and returns
  // the event's index, or WorkerEvents::kWaitFailed when the wait failed or
  // the line is gone.
  int next_event();

  // After the sleep: moves the outstanding transfers on and signals those that
  // are complete. False when the line is gone (hang-up, failed transfer).
  bool advance(const WorkerEvents::PortReady& ready, Clock::time_point now);

 private:
  bool advance_read(const WorkerEvents::PortReady& ready, Clock::time_point now);
  bool advance_write(const WorkerEvents::PortReady& ready, Clock::time_point now);
  bool advance_status(Clock::time_point now);
  // The line is gone: completes the read in progress if it holds bytes.
  // False when nothing is left to hand over.
  bool hand_over_before_hang_up(const WorkerEvents::PortReady& ready);

  WorkerEvents& events_;
  SerialDevice* device_ = nullptr;

  bool reading_ = false;
  uint8_t* read_into_ = nullptr;
  int32_t read_size_ = 0;
  int32_t read_fill_ = 0;
  Clock::time_point last_byte_{};
  // Bytes of an unfinished read are gathering: the port's readability is not
  // watched until gather_until_.
  bool gathering_ = false;
  Clock::time_point gather_until_{};

  bool writing_ = false;
  bool write_try_now_ = false;  // try at once: the device may have no descriptor to poll
  const uint8_t* write_from_ = nullptr;
  int32_t write_length_ = 0;
  int32_t written_ = 0;
  Clock::time_point next_drain_check_{};

  bool watching_ = false;
  bool have_baseline_ = false;
  uint32_t watch_mask_ = 0;
  ModemStatus baseline_{};
  uint32_t status_events_ = 0;
  Clock::time_point next_status_check_{};
};

// The engine calls nothing of PortTransfers but what the one declaration
// for every system (system_contract.h) names; the compiler holds this
// system's class to it.
static_assert(PortTransfersContract<PortTransfers, WorkerEvents, SerialDevice>);

}  // namespace telvano
