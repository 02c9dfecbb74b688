#pragma once

#include <cstddef>
#include <cstdint>

namespace telvano {

// Everything a serial line can be told, as the engine keeps it for one
// connection. set_line changes speed, RTS and CTS flow; the rest stays as
// open_port made it.
struct LineSettings {
  int32_t speed = 0;      // bits per second
  int32_t parity = 0;     // 0 none, 1 odd, 2 even; anything else counts as none
  uint8_t byte_size = 8;  // data bits, 5 to 8
  bool rts_on = true;
  bool dtr_on = true;
  bool cts_flow = false;  // send only while CTS is on
};

// The two modem inputs the engine can report.
struct ModemStatus {
  bool ring = false;     // ring indicator
  bool carrier = false;  // receive-line-signal (carrier) detect
};

// Modem-status events, by the values the engine's reports have always given
// them (a ring is 0x0100, a carrier change 0x0020), which handlers test.
inline constexpr uint32_t kEventRing = 0x0100;
inline constexpr uint32_t kEventRlsd = 0x0020;
inline constexpr uint32_t kModemEventMask = kEventRing | kEventRlsd;

enum class ApplyResult {
  Applied,       // everything, modem lines included
  NoModemLines,  // the line settings took, but the device has no RTS/DTR to set
  Refused,       // the device refused the speed or format
};

// One serial device as the engine's worker drives it: non-blocking reads and
// writes on a descriptor it can poll, the state of the output queue, and the
// settings. PosixSerialDevice talks to a tty; tests put a scripted device in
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

  // The errno of the last open() or configuration step that failed: ENOTTY
  // for a file that is no terminal, EBUSY for a device another program holds.
  // 0 when the device cannot tell.
  virtual int last_error() const { return 0; }
};

}  // namespace telvano
