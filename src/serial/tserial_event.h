#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "serial/device_path.h"
#include "serial/open_cause.h"
#include "serial/port_transfers.h"
#include "serial/serial_device.h"
#include "serial/serial_link.h"
#include "serial/worker_events.h"

namespace telvano {

// The serial port engine: drives one serial port from a worker thread of its
// own and reports what happens to a single handler (see serial_event.h). It
// keeps one read outstanding, hands each chunk to the handler and reads on
// only when the handler calls receive_done; it writes one block of at most 255
// bytes at a time and reports when that block has left the computer.
//
// Threads: the owner's (the UI thread) and the worker of the current
// connection. The handler runs on the worker, one report at a time; it may
// call receive_count, receive_data, receive_done, send_block, set_line and
// close_port. A block offered while another is being written is dropped,
// whichever thread offers it; owners pace their blocks by SendDone. Install
// the handler while no connection runs.
//
// Nothing is allocated once the engine is built, except the worker thread
// itself at each open_port: both buffers are members.
//
// The engine is one code on every system. What a system gives of its own
// lives in its folders (linux/ and posix/, win32/), chosen by the build: the
// device (SerialDevice), the events and the worker's wait (WorkerEvents), and
// the transfers with the read rule where the port does not keep it itself
// (PortTransfers). What the engine asks of these three is declared once, as
// concepts in system_contract.h, and each system's headers are checked
// against them.
class Tserial_event final : public SerialLink {
 public:
  // The engine on the system's serial devices.
  Tserial_event();
  // The engine on another device (tests), with the wake-up channel of its
  // events made by `wake`.
  explicit Tserial_event(SerialDevice& device,
                         WorkerEvents::WakeChannelFactory wake = WorkerEvents::kSystemChannel);
  Tserial_event(const Tserial_event&) = delete;
  Tserial_event& operator=(const Tserial_event&) = delete;
  ~Tserial_event() override;

  void set_handler(SerialEventHandler handler) override;
  void set_receive_size(int32_t size) override;
  uint32_t open_port(const char* portName, int32_t speed, int32_t parity, uint8_t byteSize,
                     bool modemEvents) override;
  void close_port() override;
  bool set_line(int32_t speed, bool rtsOn, bool ctsFlowControl) override;
  int32_t receive_count() override;
  const uint8_t* receive_data() override;
  void receive_done() override;
  bool send_block(const uint8_t* data, int32_t length) override;
  OpenFailure last_open_failure() const override { return open_failure; }

 private:
  static constexpr auto kCloseWait = std::chrono::milliseconds(500);
  static constexpr auto kReopenWait = std::chrono::milliseconds(2000);
  static constexpr auto kDestroyWait = std::chrono::milliseconds(2000);

  bool form_device_path(const char* portName);
  // True when the worker has ended (or none runs) within the time.
  bool wait_worker_end(std::chrono::milliseconds limit);
  void join_ended_worker();
  void worker_loop();
  void report(SerialEvent event);
  void report_modem_status(uint32_t mask);

  bool modem_events = false;
  OpenFailure open_failure;  // owner's thread only
  // The longest prefix and port name, and the terminator (counted in the
  // prefix's size).
  char device_path[sizeof kBareNamePrefix + kMaxPortNameLength] = {};
  WorkerEvents events;
  std::unique_ptr<SerialDevice> system_device;  // none when built on another device
  SerialDevice& port;
  std::thread worker;

  std::atomic<bool> write_pending{false};
  bool read_pending = false;    // worker only
  bool status_pending = false;  // worker only
  uint8_t receive_buffer[kMaxReadBytes] = {};
  std::atomic<int32_t> receive_size{1};
  std::atomic<int32_t> received{0};
  uint8_t send_buffer[256] = {};
  int32_t send_length = 0;
  SerialEventHandler handler;

  // The outstanding transfers, moved on by the worker between its waits.
  PortTransfers transfers;
  // The settings of the open port: speed, parity and byte size as given to
  // open_port; set_line changes speed, RTS and CTS flow.
  LineSettings line;
  // Serialises set_line (owner or handler) with the worker closing the port.
  std::mutex port_mutex;

  // Lets close_port, open_port and the destructor wait for the worker with a
  // time limit, which std::thread::join cannot.
  std::mutex end_mutex;
  std::condition_variable end_signal;
  bool worker_ended = true;
  // Set when the destructor has to stop a worker the owner left running:
  // whoever installed the handler is most likely gone by then.
  std::atomic<bool> reports_muted{false};
};

}  // namespace telvano
