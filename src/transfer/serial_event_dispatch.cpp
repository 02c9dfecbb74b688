#include "transfer/serial_event_dispatch.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "serial/converter.h"
#include "transfer/dump_capture.h"
#include "transfer/memory_write.h"

namespace telvano {

namespace {
// How often a worker held by a full queue looks whether the connection is
// being closed meanwhile.
constexpr std::chrono::milliseconds kFullQueueRecheck{20};

// A whole read is queued as one chunk, whose length the queue keeps in 16 bits.
static_assert(kMaxReadBytes <= std::numeric_limits<uint16_t>::max());
}  // namespace

void SerialEventDispatch::OnSerialEvent(SerialLink& engine, int code) {
  switch (static_cast<SerialEvent>(code)) {
    case SerialEvent::Opened:
      ui_.runOnUi([this] { ctx_.log(kConnected); });
      break;

    case SerialEvent::Closed:
      // Posted: the UI thread may be waiting for this worker to end.
      ui_.postToUi([this] { HandleClosed(); });
      break;

    case SerialEvent::SendDone: {
      std::optional<ConverterType> leave;
      ui_.runOnUi([this, &leave] { leave = SendNextChunk(ctx_); });
      if (leave) {
        // The line is put back here, on the worker: its pauses hold the
        // engine, which serves nothing meanwhile, while the front end goes on.
        LeaveWriteLine(engine, *leave, ctx_.sleep);
        ui_.runOnUi([this] { FinishWrite(ctx_); });
      }
      break;
    }

    case SerialEvent::DataArrived: {
      // A count beyond the engine's buffer would read past it.
      const int count = std::min<int32_t>(engine.receive_count(), kMaxReadBytes);
      if (count > 0) {
        // The first chunk behind an empty queue arranges the hand-over; the
        // ones that come before the UI thread gets to it ride along.
        if (chunks_.push(engine.receive_data(), count)) {
          ui_.postToUi([this] { HandleQueuedChunks(); });
        }
        chunks_.waitBelow(kMaxQueuedBytes, [this] { return ui_.isDropping(); },
                          kFullQueueRecheck);
      }
      // The bytes are copied: the engine may read into its buffer again.
      engine.receive_done();
      break;
    }

    default:  // Ring, CarrierOn, CarrierOff: the tool opens without them.
      break;
  }
}

void SerialEventDispatch::HandleQueuedChunks() {
  // A chunk's handling may serve the front end (the overload's error box), which
  // runs posted work again. The chunks behind it wait until it has returned,
  // so that each is handled whole and in its order; the outer run takes them
  // afterwards.
  if (handlingChunks_) return;
  {
    handlingChunks_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{handlingChunks_};

    while (chunks_.take(batch_)) {
      std::size_t offset = 0;
      for (const uint16_t length : batch_.lengths) {
        // A close given meanwhile wins over the data still queued.
        if (ui_.isDropping()) break;
        HandleIncomingBytes(ctx_, batch_.bytes.data() + offset, length);
        offset += length;
      }
    }
  }
  if (closedWaiting_) {
    closedWaiting_ = false;
    HandleClosed();
  }
}

void SerialEventDispatch::HandleClosed() {
  // The connection's last chunks come first, then its end.
  if (handlingChunks_) {
    closedWaiting_ = true;
    return;
  }
  HandleQueuedChunks();
  ctx_.log(kDisconnected);
  ctx_.state.LinkClosed = true;
  if (afterClosed_) afterClosed_();
}

}  // namespace telvano
