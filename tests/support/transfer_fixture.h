#pragma once

#include <memory>
#include <vector>

#include "support/fake_serial_link.h"
#include "support/fake_window.h"
#include "transfer/transfer_context.h"
#include "transfer/transfer_state.h"

// A transfer context over a fake window and a fake engine. Sleeps are not
// slept: they are recorded and advance the fake engine's clock, so a test can
// tell when each block and line change happened.
struct TransferFixture {
  std::unique_ptr<TransferState> statePtr = std::make_unique<TransferState>();
  TransferState& state = *statePtr;
  FakeWindow window;
  FakeSerialLink link;
  std::vector<int> sleeps;
  TransferContext ctx{state, window, link, [this](int ms) {
                        sleeps.push_back(ms);
                        link.nowMs += ms;
                      }};

  TransferFixture() {
    window.onPause = [this](int ms) { link.nowMs += ms; };
  }

  // The state right after a successful open, settling time over.
  void openPort() {
    state.PortOpen = true;
    state.LinkClosed = false;
    state.Settling = false;
    state.SettleTicks = 0;
  }
  void setMultiBlock(bool on) { window.checked[Control::CheckBox2] = on; }
};
