#include "transfer/serial_event_dispatch.h"

#include <algorithm>
#include <optional>

#include "serial/converter.h"
#include "transfer/dump_capture.h"
#include "transfer/memory_write.h"

void SerialEventDispatch::OnSerialEvent(SerialLink& engine, int code) {
  switch (static_cast<SerialEvent>(code)) {
    case SerialEvent::Opened:
      ui_.runOnUi([this] { ctx_.window.appendLog(kConnected); });
      break;

    case SerialEvent::Closed:
      // Posted: the UI thread may be waiting for this worker to end.
      ui_.postToUi([this] {
        ctx_.window.appendLog(kDisconnected);
        ctx_.state.LinkClosed = true;
      });
      break;

    case SerialEvent::SendDone: {
      std::optional<ConverterType> leave;
      ui_.runOnUi([this, &leave] { leave = SendNextChunk(ctx_); });
      if (leave) {
        // The line is put back here, on the worker: its pauses hold the
        // engine, which serves nothing meanwhile, while the window goes on.
        LeaveWriteLine(engine, *leave, ctx_.sleep);
        ui_.runOnUi([this] { FinishWrite(ctx_); });
      }
      break;
    }

    case SerialEvent::DataArrived: {
      const int count = std::min<int32_t>(engine.receive_count(), 255);
      const uint8_t* bytes = engine.receive_data();
      if (count > 0) {
        ui_.runOnUi([this, bytes, count] { HandleIncomingBytes(ctx_, bytes, count); });
      }
      // Lets the engine start the next read; the bytes stayed untouched
      // until here.
      engine.receive_done();
      break;
    }

    default:  // Ring, CarrierOn, CarrierOff: the tool opens without them.
      break;
  }
}
