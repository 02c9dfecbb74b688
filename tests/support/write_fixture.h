#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/window_handlers.h"
#include "support/buffer_loading.h"
#include "support/inline_ui_executor.h"
#include "support/transfer_fixture.h"
#include "transfer/memory_write.h"
#include "transfer/serial_event_dispatch.h"

namespace telvano {

// A memory write over the fake window and engine, its SendDone reports
// played by the test through the real dispatch (inline, on this thread).
struct WriteFixture : TransferFixture {
  InlineUiExecutor ui;
  SerialEventDispatch dispatch{ctx, ui};

  WriteFixture() { openPort(); }

  // What a file load leaves behind.
  void load(const std::vector<uint8_t>& data) {
    LoadIntoBuffer(state, data);
    // Much of the data here is not SysEx at all; the question that asks
    // before such data is written is answered Yes, and tested on its own.
    window.yesNoAnswers.assign({true});
  }
  // Plays the engine: the block in flight has been written.
  void sendDone() {
    link.completeSend();
    dispatch.OnSerialEvent(link, ToCode(SerialEvent::SendDone));
  }
  // Runs the whole write: every chunk's SendDone, then one more.
  void runWrite() {
    Bt_StoreClick(ctx, window);
    for (int guard = 0; guard < 20000 && (state.Write.running || link.writePending); ++guard) {
      sendDone();
    }
  }
  std::vector<std::size_t> chunkSizes() const {
    std::vector<std::size_t> out;
    for (const auto& b : link.blocks) out.push_back(b.bytes.size());
    return out;
  }
  std::vector<std::string> countLines() const {
    std::vector<std::string> out;
    for (const auto& l : window.log) {
      if (l.rfind(" < ", 0) == 0) out.push_back(l);
    }
    return out;
  }
};

// Runs a write to its end as the engine and the window's timer would: each
// chunk takes `lineMs` on the line; a wait's task runs once its time has
// passed. Records when each SendDone came.
struct PacedWrite : WriteFixture {
  std::vector<long> sendDoneAt;
  // The effect index right after each SendDone.
  std::vector<std::size_t> afterSendDone;

  void run(int lineMs = 5) {
    Bt_StoreClick(ctx, window);
    for (int guard = 0; guard < 20000 && (state.Write.running || link.writePending); ++guard) {
      if (link.writePending) {
        link.nowMs += lineMs;
        sendDoneAt.push_back(link.nowMs);
        sendDone();
        afterSendDone.push_back(window.effects.size());
      } else if (window.waitingTask) {
        link.nowMs += window.waitingTaskMs;
        window.runWaitingTask();
      } else {
        ADD_FAILURE() << "the write stalled: nothing in flight, nothing waiting";
        return;
      }
    }
  }
};

// F0, `size` - 2 bytes of `fill`, F7.
inline std::vector<uint8_t> Block(std::size_t size, uint8_t fill = 0x11) {
  std::vector<uint8_t> b(size, fill);
  b.front() = 0xF0;
  b.back() = 0xF7;
  return b;
}

inline std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace telvano
