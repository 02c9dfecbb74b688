#pragma once

// A SerialLink that passes everything on to the real engine and notes the
// time of two things: each SendDone report as it reaches the window's
// handler, and each block offered with send_block. The gap from a SendDone
// to the next offer is the time the line stands idle between two chunks of
// a memory write because of the tool, whatever the line's own speed.
//
// A pseudo-terminal takes a block at once, whatever speed the port was set
// to, so a write to the simulator runs as fast as the tool can go. Given a
// line rate, the link holds each SendDone back on the worker until the block
// would have left a line of that rate, counted from when it was offered, as
// a real port's worker waits for its output queue to drain; the tool then
// works against a line's timing, and what it adds shows on top of it.

#include <cstdint>
#include <mutex>
#include <vector>

#include "serial/serial_link.h"

namespace telvano {

namespace bench {

class TimingLink final : public SerialLink {
 public:
  struct Stamp {
    double at = 0;  // Now()
    int32_t length = 0;
  };

  // lineBytesPerSecond 0: no holding back.
  explicit TimingLink(SerialLink& inner, double lineBytesPerSecond = 0);

  void set_handler(SerialEventHandler handler) override;
  void set_receive_size(int32_t size) override { inner_.set_receive_size(size); }
  uint32_t open_port(const char* portName, int32_t speed, int32_t parity, uint8_t byteSize,
                     bool modemEvents) override {
    return inner_.open_port(portName, speed, parity, byteSize, modemEvents);
  }
  void close_port() override { inner_.close_port(); }
  OpenFailure last_open_failure() const override { return inner_.last_open_failure(); }
  bool set_line(int32_t speed, bool rtsOn, bool ctsFlowControl) override {
    return inner_.set_line(speed, rtsOn, ctsFlowControl);
  }
  int32_t receive_count() override { return inner_.receive_count(); }
  const uint8_t* receive_data() override { return inner_.receive_data(); }
  void receive_done() override { inner_.receive_done(); }
  bool send_block(const uint8_t* data, int32_t length) override;

  // Copies, safe while the worker still reports.
  std::vector<Stamp> offers() const;
  std::vector<Stamp> sendDones() const;
  void clear();

 private:
  SerialLink& inner_;
  const double lineBytesPerSecond_;
  mutable std::mutex mutex_;
  std::vector<Stamp> offers_;
  std::vector<Stamp> sendDones_;
};

}  // namespace bench

}  // namespace telvano
