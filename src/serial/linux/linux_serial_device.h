#pragma once

#include "serial/serial_device.h"

namespace telvano {

// A serial device reached through a Linux tty: termios for the format, the
// termios2 ioctls for speeds the Bxxx table lacks, TIOCM* for the modem lines.
// Its place is linux/, not posix/: termios2, CMSPAR and TIOCSERGETLSR (the
// UART's shift register, for the drain) are Linux's own, and another Unix
// sets a speed such as 31250 Bd in a way of its own.
class LinuxSerialDevice final : public SerialDevice {
 public:
  LinuxSerialDevice() = default;
  LinuxSerialDevice(const LinuxSerialDevice&) = delete;
  LinuxSerialDevice& operator=(const LinuxSerialDevice&) = delete;
  ~LinuxSerialDevice() override;

  bool open(const char* path) override;
  void close() override;
  bool is_open() const override { return fd_ >= 0; }

  int poll_fd() const override { return fd_; }
  long read(uint8_t* into, std::size_t max) override;
  long write(const uint8_t* from, std::size_t length) override;
  int output_queue() override;

  bool watch_modem_status(uint32_t mask) override;
  bool set_byte_reads() override;
  ApplyResult apply(const LineSettings& settings) override;
  bool modem_status(ModemStatus& status) override;
  int last_error() const override { return error_; }

 private:
  ApplyResult apply_settings(const LineSettings& settings);

  int fd_ = -1;
  int error_ = 0;
};

}  // namespace telvano
