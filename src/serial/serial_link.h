#pragma once

#include <cstdint>

#include "serial/open_cause.h"
#include "serial/serial_event.h"

namespace telvano {

// The most bytes one read of the engine gives: the size of its receive
// buffer, and so the largest chunk the rest of the tool is handed.
inline constexpr int32_t kMaxReadBytes = 256;

// What the rest of the tool needs from the serial port engine. The real
// engine (Tserial_event) implements it over a serial device; the transfer
// tests put a recording fake in its place.
class SerialLink {
 public:
  virtual ~SerialLink() = default;

  // open_port result codes, single bits; 0 means open with its worker running.
  static constexpr uint32_t kOpenOk = 0;
  static constexpr uint32_t kMaskRefused = 1;
  static constexpr uint32_t kTimeoutsRefused = 2;
  static constexpr uint32_t kSettingsRefused = 4;
  static constexpr uint32_t kCannotOpen = 8;
  static constexpr uint32_t kNoPortName = 16;
  static constexpr uint32_t kEventMissing = 32;

  // Which step of the last open_port failed, the system's own error code it
  // gave and the cause that code stands for, so the user can be told why; the
  // result code alone cannot tell a missing device from one held by another
  // program.
  enum class OpenStep { None, Name, Device, Mask, Timeouts, Settings, Events };
  struct OpenFailure {
    OpenStep step = OpenStep::None;
    // errno, or GetLastError() on Windows; 0 when the step has none to give.
    // SystemErrorText(error) is the system's own text for it.
    int error = 0;
    OpenCause cause = OpenCause::None;
    // For SpeedNotSupported and SpeedRounded: the speed asked for and, when
    // the port rounded it, the speed it says it runs at; 0 otherwise.
    int32_t asked_speed = 0;
    int32_t port_speed = 0;
  };
  // Step None after a successful open_port. Pure, so that no wrapper of the
  // engine can forget to pass it on.
  virtual OpenFailure last_open_failure() const = 0;

  virtual void set_handler(SerialEventHandler handler) = 0;
  // Bytes asked for by each read, 1 to kMaxReadBytes (larger sizes are
  // stored as kMaxReadBytes).
  virtual void set_receive_size(int32_t size) = 0;
  // portName may be null. parity: 0 none, 1 odd, 2 even.
  virtual uint32_t open_port(const char* portName, int32_t speed, int32_t parity,
                             uint8_t byteSize, bool modemEvents) = 0;
  virtual void close_port() = 0;
  virtual bool set_line(int32_t speed, bool rtsOn, bool ctsFlowControl) = 0;
  virtual int32_t receive_count() = 0;
  virtual const uint8_t* receive_data() = 0;
  virtual void receive_done() = 0;
  // Copies the block; dropped while a block is still being written, when
  // length >= 256, or without data. True when the block was taken: only then
  // does a SendDone follow for it, and only then may the caller report it as
  // sent.
  virtual bool send_block(const uint8_t* data, int32_t length) = 0;
};

}  // namespace telvano
