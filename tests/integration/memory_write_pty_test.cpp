#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "serial/converter.h"
#include "serial/tserial_event.h"
#include "support/buffer_loading.h"
#include "support/fake_window.h"
#include "support/pty_pair.h"
#include "support/queue_ui_executor.h"
#include "transfer/dump_capture.h"
#include "transfer/memory_write.h"
#include "transfer/serial_event_dispatch.h"
#include "transfer/transfer_context.h"

namespace {

using namespace std::chrono_literals;

// The transfer logic on the real engine over a pseudo-terminal, with this
// test's thread as the UI thread.
struct EngineRig {
  PtyPair pty;
  std::unique_ptr<TransferState> state = std::make_unique<TransferState>();
  FakeWindow window;
  Tserial_event engine;
  QueueUiExecutor ui;
  TransferContext ctx{*state, window, engine,
                      [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }};
  SerialEventDispatch dispatch{ctx, ui};

  EngineRig() {
    window.onProcessPendingWork = [this] { ui.runPending(); };
    engine.set_handler([this](SerialLink& link, int code) { dispatch.OnSerialEvent(link, code); });
  }
  ~EngineRig() {
    if (state->PortOpen) close();
  }

  void open(bool virtualCom) {
    window.checked[Control::CheckBox1] = virtualCom;
    const ConverterType type = SelectedConverterType(window);
    engine.set_receive_size(8);
    ASSERT_EQ(engine.open_port(pty.path().c_str(), OpeningSpeed(type), 0, 8, false), 0u);
    ApplyReceiveLine(engine, type, window);
    state->PortOpen = true;
    state->LinkClosed = false;
    state->Settling = false;
  }
  void close() {
    engine.close_port();
    state->PortOpen = false;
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
  rig.window.checked[Control::CheckBox2] = true;  // multi blocks: send it whole

  Bt_StoreClick(rig.ctx);
  std::vector<uint8_t> received;
  const auto end = std::chrono::steady_clock::now() + 10s;
  while ((rig.state->WriteRunning || received.size() < data.size()) &&
         std::chrono::steady_clock::now() < end) {
    rig.ui.runPending();
    rig.pty.readInto(received, data.size(), 5ms);
  }
  EXPECT_EQ(received, data);
  EXPECT_FALSE(rig.state->WriteRunning);
  EXPECT_EQ(rig.window.log.back(), " Memory bulk loading completed. ");
  EXPECT_EQ(rig.window.commandControlsEnabled(), std::vector<bool>(7, true));
}

TEST(MemoryWriteOverPty, DumpFromTheOtherSideIsCapturedWhole) {
  EngineRig rig;
  rig.open(false);
  rig.ui.runPendingFor(100ms);
  rig.window.checked[Control::CheckBox2] = true;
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

  // The close as the window makes it: drop the ending connection's reports,
  // then stop the engine.
  rig.ui.setDropping(true);
  rig.engine.close_port();
  rig.state->PortOpen = false;
  // The worker has ended within close_port, so its Closed is already queued.
  rig.ui.runPending();
  EXPECT_TRUE(rig.state->LinkClosed);
  EXPECT_EQ(rig.window.log.back(), " Disconnected !");
  EXPECT_TRUE(std::none_of(rig.window.log.begin(), rig.window.log.end(),
                           [](const std::string& line) { return line.rfind(" >", 0) == 0; }))
      << "the ending connection's chunks are dropped, not shown";
}

}  // namespace
