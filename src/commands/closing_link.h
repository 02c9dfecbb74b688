#pragma once

#include "serial/serial_link.h"
#include "transfer/ui_executor.h"

namespace telvano {

// The engine as the commands see it, whichever front end gives them. Closing the port makes the UI
// thread wait for the worker (up to 500 ms), while the worker may itself be
// waiting to hand a chunk or a SendDone to the UI thread: so before a close
// the hand-over starts dropping the ending connection's reports, and an
// opening lets them through again. Everything else goes straight through.
class ClosingLink final : public SerialLink {
 public:
  ClosingLink(SerialLink& engine, UiExecutor& ui) : engine_(engine), ui_(ui) {}

  void set_handler(SerialEventHandler handler) override { engine_.set_handler(std::move(handler)); }
  void set_receive_size(int32_t size) override { engine_.set_receive_size(size); }
  uint32_t open_port(const char* portName, int32_t speed, int32_t parity, uint8_t byteSize,
                     bool modemEvents) override {
    ui_.setDropping(false);
    closeRequested_ = false;
    return engine_.open_port(portName, speed, parity, byteSize, modemEvents);
  }
  void close_port() override {
    closeRequested_ = true;
    ui_.setDropping(true);
    engine_.close_port();
  }
  OpenFailure last_open_failure() const override { return engine_.last_open_failure(); }
  bool set_line(int32_t speed, bool rtsOn, bool cts) override {
    return engine_.set_line(speed, rtsOn, cts);
  }
  int32_t receive_count() override { return engine_.receive_count(); }
  const uint8_t* receive_data() override { return engine_.receive_data(); }
  void receive_done() override { engine_.receive_done(); }
  bool send_block(const uint8_t* data, int32_t length) override {
    return engine_.send_block(data, length);
  }

  // The front end asked for the current connection's end (a close, an exit). A
  // Closed report without it means the link was lost.
  bool closeRequested() const { return closeRequested_; }

 private:
  SerialLink& engine_;
  UiExecutor& ui_;
  // Set and read on the UI thread only.
  bool closeRequested_ = true;
};

}  // namespace telvano
