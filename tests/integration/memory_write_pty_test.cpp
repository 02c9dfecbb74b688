#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "commands/window_handlers.h"
#include "commands/closing_link.h"
#include "commands/port_opening.h"
#include "serial/tserial_event.h"
#include "support/buffer_loading.h"
#include "support/fake_window.h"
#include "support/pty_pair.h"
#include "support/queue_ui_executor.h"
#include "transfer/dump_capture.h"
#include "transfer/memory_write.h"
#include "transfer/serial_event_dispatch.h"
#include "transfer/timer_tick.h"
#include "transfer/transfer_context.h"

namespace telvano {

namespace {

using namespace std::chrono_literals;

// The transfer logic on the real engine over a pseudo-terminal, with this
// test's thread as the UI thread. The port is opened and closed by the
// window's own command, through the closing link the window puts in front of
// the engine.
struct EngineRig {
  PtyPair pty;
  std::unique_ptr<TransferState> state = std::make_unique<TransferState>();
  TransferOptions options;
  FakeWindow window;
  Tserial_event engine;
  QueueUiExecutor ui;
  ClosingLink link{engine, ui};
  TransferContext ctx{*state, options, window, link,
                      [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }};
  SerialEventDispatch dispatch{ctx, ui};

  EngineRig() {
    window.choicesOffLimits = true;
    window.onProcessPendingWork = [this] { ui.runPending(); };
    engine.set_handler([this](SerialLink& engine, int code) { dispatch.OnSerialEvent(engine, code); });
  }
  ~EngineRig() {
    if (state->PortOpen) close();
  }

  // "Open port", then the timer ticks of the settling time.
  void open(bool virtualCom) {
    options.converter = virtualCom ? ConverterType::VirtualCom : options.rs232Handshake;
    options.portName = pty.path();
    Button_OpenClick(ctx);
    ASSERT_TRUE(state->PortOpen) << testing::PrintToString(window.log);
    while (state->Settling) Timer1Timer(ctx);
  }
  // "Close", then the engine's Closed report.
  void close() {
    Button_OpenClick(ctx);
    for (int i = 0; i < 300 && !state->LinkClosed; ++i) ui.runPendingFor(10ms);
  }
};

TEST(MemoryWriteOverPty, EveryByteArrivesUnchangedAndInOrder) {
  EngineRig rig;
  rig.open(true);
  rig.ui.runPendingFor(100ms);  // Opened

  std::vector<uint8_t> data;
  for (int v = 0; v < 256; ++v) data.push_back(static_cast<uint8_t>(v));
  std::mt19937 random(7);
  while (data.size() < 3000) data.push_back(static_cast<uint8_t>(random()));
  LoadIntoBuffer(*rig.state, data);
  rig.options.multiBlocks = true;  // multi blocks: send it whole
  // Every byte value, so no SysEx: Yes to the question before writing it.
  rig.window.yesNoAnswers.push_back(true);

  Bt_StoreClick(rig.ctx, rig.window);
  std::vector<uint8_t> received;
  const auto end = std::chrono::steady_clock::now() + 10s;
  while ((rig.state->Write.running || received.size() < data.size()) &&
         std::chrono::steady_clock::now() < end) {
    rig.ui.runPending();
    rig.pty.readInto(received, data.size(), 5ms);
  }
  EXPECT_EQ(received, data);
  EXPECT_FALSE(rig.state->Write.running);
  EXPECT_EQ(rig.window.log.back(), " Memory bulk loading completed. ");
  EXPECT_EQ(rig.window.commandControlsEnabled(), std::vector<bool>(7, true));
}

TEST(MemoryWriteOverPty, DumpFromTheOtherSideIsCapturedWhole) {
  EngineRig rig;
  rig.open(false);
  rig.ui.runPendingFor(100ms);
  rig.options.multiBlocks = true;
  Button2Click(rig.ctx);

  std::vector<uint8_t> dump;
  for (int block = 0; block < 3; ++block) {
    dump.push_back(0xF0);
    for (int i = 0; i < 700; ++i) dump.push_back(static_cast<uint8_t>((i + block) & 0x7F));
    dump.push_back(0xF7);
  }
  ASSERT_TRUE(rig.pty.write(dump));
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (rig.state->DataLength < static_cast<int32_t>(dump.size()) &&
         std::chrono::steady_clock::now() < end) {
    rig.ui.runPendingFor(20ms);
  }
  ASSERT_EQ(rig.state->DataLength, static_cast<int32_t>(dump.size()));
  EXPECT_TRUE(std::equal(dump.begin(), dump.end(), rig.state->DataBuffer.begin()));
}

TEST(MemoryWriteOverPty, ClosingWhileTheWorkerWaitsForTheUiLetsItEndAtOnce) {
  EngineRig rig;
  rig.open(false);
  rig.ui.runPendingFor(100ms);
  // Bytes arrive while this thread (the UI thread) is busy: the worker stops
  // in the hand-over of the first chunk and waits there.
  ASSERT_TRUE(rig.pty.write(std::vector<uint8_t>(40, 0x42)));
  std::this_thread::sleep_for(200ms);

  Button_OpenClick(rig.ctx);  // "Close"
  EXPECT_FALSE(rig.state->PortOpen);
  // The worker has ended within close_port, so its Closed is already queued.
  rig.ui.runPending();
  EXPECT_TRUE(rig.state->LinkClosed);
  EXPECT_EQ(rig.window.log.back(), " Disconnected !");
  EXPECT_TRUE(std::none_of(rig.window.log.begin(), rig.window.log.end(),
                           [](const std::string& line) { return line.rfind(" >", 0) == 0; }))
      << "the ending connection's chunks are dropped, not shown";
}

}  // namespace

}  // namespace telvano
