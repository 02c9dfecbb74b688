#pragma once

#include <cstddef>
#include <cstdint>

#include "serial/line_settings.h"
#include "serial/system_contract.h"

namespace telvano {

// One serial device as the engine's worker drives it: non-blocking reads and
// writes on a descriptor it can poll, the state of the output queue, and the
// settings. Abstract, unlike the Windows one: each POSIX system brings its own
// tty device (LinuxSerialDevice in linux/), and tests put a scripted device in
// its place. Only the engine calls it, and never from two threads at once for
// the same operation; close() and apply() are serialised by the engine.
class SerialDevice {
 public:
  virtual ~SerialDevice() = default;

  // Opens the device at this path for exclusive use. False when it does not
  // exist, is not a serial device, or another program holds it; nothing is
  // changed on the device then.
  virtual bool open(const char* path) = 0;
  // Discards what has not been sent yet and lets the device go. Harmless when
  // nothing is open.
  virtual void close() = 0;
  // Ends the transfers the device still holds, waiting a bounded time for it
  // to give them back; the worker calls it before close() and again after
  // it, without the engine's lock. Reads and writes here never stay pending
  // in the device, so there is nothing to end.
  virtual void settle_transfers() {}
  virtual bool is_open() const = 0;

  // What the worker polls for readiness and hang-up; -1 when there is nothing
  // to poll (the data path is then served by trying read/write directly).
  virtual int poll_fd() const = 0;
  // Returns the bytes moved (> 0), 0 when none can move now, -1 when the line
  // is gone or failed (hang-up, unplugged device).
  virtual long read(uint8_t* into, std::size_t max) = 0;
  virtual long write(const uint8_t* from, std::size_t length) = 0;
  // Bytes accepted by write() that have not left the computer yet; -1 when the
  // device cannot tell.
  virtual int output_queue() = 0;

  // The three configuration steps of an opening, each of which the device may
  // refuse. watch_modem_status: whether modem-status changes (a mask of
  // kEventRing/kEventRlsd, 0 for none) can be followed. set_byte_reads: reads
  // return as soon as one byte is there, with no timer of the device's own,
  // since the engine times the gap between bytes itself.
  virtual bool watch_modem_status(uint32_t mask) = 0;
  virtual bool set_byte_reads() = 0;
  virtual ApplyResult apply(const LineSettings& settings) = 0;

  virtual bool modem_status(ModemStatus& status) = 0;
  // The speed the device says it runs at after apply() gave SpeedRounded; a
  // Linux tty is refused a speed it cannot make (termios2 reads it back), so
  // 0.
  virtual int32_t line_speed() const { return 0; }

  // The errno of the last open() or configuration step that failed: ENOTTY
  // for a file that is no terminal, EBUSY for a device another program holds.
  // 0 when the device cannot tell. OpenCauseOf sorts it for the user.
  virtual int last_error() const { return 0; }
};

// The engine calls nothing of SerialDevice but what the one declaration
// for every system (system_contract.h) names; the compiler holds this
// system's class to it.
static_assert(SerialDeviceContract<SerialDevice>);

}  // namespace telvano
