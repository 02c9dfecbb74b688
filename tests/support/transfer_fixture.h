#pragma once

#include <memory>
#include <vector>

#include "support/fake_serial_link.h"
#include "support/fake_window.h"
#include "transfer/transfer_context.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_state.h"

namespace telvano {

// A transfer context over a fake window and a fake engine. Sleeps are not
// slept: they are recorded and advance the fake engine's clock, so a test can
// tell when each block and line change happened. The choices come from
// `options` alone: a read of a choice control fails the test.
struct TransferFixture {
  std::unique_ptr<TransferState> statePtr = std::make_unique<TransferState>();
  TransferState& state = *statePtr;
  TransferOptions options;
  FakeWindow window;
  FakeSerialLink link;
  std::vector<int> sleeps;
  TransferContext ctx{state, options, window, link, [this](int ms) {
                        sleeps.push_back(ms);
                        link.nowMs += ms;
                      }};

  TransferFixture() {
    window.choicesOffLimits = true;
    window.onPause = [this](int ms) { link.nowMs += ms; };
  }

  // The state right after a successful open, settling time over.
  void openPort() {
    state.PortOpen = true;
    state.LinkClosed = false;
    state.Settling = false;
    state.SettleTicks = 0;
  }
  void setMultiBlock(bool on) { options.multiBlocks = on; }
};

}  // namespace telvano
