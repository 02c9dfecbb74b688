#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "serial/line_settings.h"
#include "serial/system_contract.h"

namespace telvano {

class Win32Calls;

// One COM port as the engine's worker drives it: opened for exclusive,
// overlapped use; reads whose rule (the first byte without limit, then the
// read's size or 80 ms without a byte) the port's own time-outs keep; and
// transfers that complete by setting an event, which the worker waits on with
// its own. All Win32 calls go through Win32Calls, so tests can stand in for
// the driver. Only the engine calls it, and never from two threads at once for
// the same operation; close() and apply() are serialised by the engine.
class SerialDevice {
 public:
  enum Transfer : int { Read = 0, Write = 1, Status = 2 };
  // Aborted: the port ended the transfer itself (ERROR_OPERATION_ABORTED)
  // although the engine cancelled nothing; some drivers do so to a pending
  // read when the line settings change.
  enum class Outcome { Done, Pending, Failed, Aborted };

  // How long each wait for the port to give back the transfers it was told
  // to end may last: once after the cancel, once more after the handle is
  // closed.
  static constexpr std::chrono::milliseconds kGiveBackWait{500};

  SerialDevice();  // on the system's own calls
  explicit SerialDevice(Win32Calls& calls);
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;
  ~SerialDevice();

  // Opens the port at this path (\\.\COM3) for exclusive use. False when it
  // does not exist or another program holds it.
  bool open(const char* path);
  // Cancels the transfers under way and waits, at most kGiveBackWait, until
  // the port has given them back; once the port is closed, waits as long
  // again for those it kept, and leaves any it still keeps to it (their
  // records are never used again). The worker calls it before close() and
  // after it, without the engine's lock.
  void settle_transfers();
  // Discards what has not been sent and lets the port go, whether or not it
  // has given back every transfer. Harmless when nothing is open.
  void close();
  bool is_open() const;

  // The three configuration steps of an opening, each of which the port may
  // refuse: the modem events to follow (kEventRing/kEventRlsd are the port's
  // own EV_RING/EV_RLSD), the read time-outs, and the line settings.
  bool watch_modem_status(uint32_t mask);
  bool set_byte_reads();
  ApplyResult apply(const LineSettings& settings);

  bool modem_status(ModemStatus& status);
  // The speed the port says it runs at, read back after the last apply().
  int32_t line_speed() const { return line_speed_.load(); }
  // Bytes written that have not left the port yet; -1 when it cannot tell,
  // which is also how a port whose driver has lost its device answers.
  int output_queue();
  // GetLastError() of the last open() or configuration step that failed.
  int last_error() const { return error_; }

  // Each starts a transfer that completes by setting the event `done`,
  // whether it completes at once or later, and returns true; false when the
  // port refused it at once (the line is gone). At most one of each kind.
  bool start_read(uint8_t* into, uint32_t size, void* done);
  bool start_write(const uint8_t* from, uint32_t length, void* done);
  bool start_status_wait(void* done);
  // The result of a started transfer, without waiting. `moved` is the bytes
  // moved (for Status, the events seen); a Failed transfer gives the bytes it
  // moved before the line went.
  Outcome finish(Transfer which, uint32_t& moved);

 private:
  struct Records;

  bool any_outstanding() const;
  // Takes back each outstanding transfer that the port has given back by
  // the deadline.
  void take_back(std::chrono::steady_clock::time_point deadline);

  Win32Calls& calls_;
  void* handle_;  // INVALID_HANDLE_VALUE while closed
  // The port's handle until all its transfers are given back, for asking
  // after them once handle_ is closed.
  void* transfers_handle_;
  int error_ = 0;
  // Set by apply() on the owner's thread, read by the worker's drain.
  std::atomic<int32_t> line_speed_{0};
  // The first apply() after open() sets every field itself; later ones
  // change the port's current settings.
  bool settings_made_ = false;
  std::unique_ptr<Records> records_;
  // Records of transfers a port never gave back: it may still write to them.
  std::vector<std::unique_ptr<Records>> abandoned_;
};

// The engine calls nothing of SerialDevice but what the one declaration
// for every system (system_contract.h) names; the compiler holds this
// system's class to it.
static_assert(SerialDeviceContract<SerialDevice>);

}  // namespace telvano
