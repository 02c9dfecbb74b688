#include "transfer/reset_transfer.h"

#include "transfer/memory_write.h"
#include "transfer/write_verify.h"

namespace telvano {

void ClearBuffer(TransferState& s) {
  s.InBlock = false;
  s.DataCursor = 0;
  s.DataLength = 0;
  s.Progress = 0;
  s.CapturedBlockEnds = 0;
  s.DumpUnsaved = false;
  s.ExpectedBlocks = 0;
}

void ResetTransfer(TransferContext& ctx, ResetVariant variant) {
  TransferState& s = ctx.state;
  // A write's check under way ends with the data it compares.
  AbandonVerify(ctx);
  if (variant == ResetVariant::Overload) s.TransferDone = true;

  ClearBuffer(s);
  s.DumpArmed = false;
  // A multi-block countdown still running from a capture that was cut off
  // would otherwise end the next capture before its first byte, or show
  // "Close" on a closed port.
  if (variant == ResetVariant::Port || variant == ResetVariant::Overload) s.BlockIdleTicks = 0;

  if (variant == ResetVariant::Port) {
    s.SendMode = false;
    s.Write.running = false;
    s.WriteQueued = false;
    s.WriteConfirmed = false;
    // A new connection, or none: no SendDone of the old one is coming.
    s.BlockInFlight = false;
    // Nor may a write's pause send its next block.
    CancelBlockPause(ctx);
  }
  // An empty buffer has nothing left to send, so nothing may keep throwing
  // received bytes away after a refused file.
  if (variant == ResetVariant::TooBig) s.SendMode = false;

  if (variant == ResetVariant::TooBig || variant == ResetVariant::Overload) {
    ctx.events.logCleared();
  }
  ctx.events.progressChanged({});
  ctx.events.typedTextCleared();
  ctx.events.statusShown("");
  // The open/close command held back its own button while it ran.
  if (variant == ResetVariant::Port) {
    ctx.events.commandsAvailableWithPortCommand();
  } else {
    ctx.events.commandsAvailable(true);
  }
}

}  // namespace telvano
