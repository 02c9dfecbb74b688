#include "transfer/link_loss.h"

#include "sysex/sysex_bytes.h"
#include "transfer/dump_report.h"
#include "transfer/memory_write.h"

namespace telvano {

void EndCaptureCutShort(TransferContext& ctx) {
  TransferState& s = ctx.state;
  // Only the blocks that ended with their F7 are a dump the synthesizer can
  // take back; a block cut off by the loss is dropped rather than passed off
  // as whole.
  const int32_t kept = CompleteBlocksLength(s.DataBuffer.data(), s.DataLength);
  const int32_t cut = s.DataLength - kept;
  if (s.DataLength > 0) ctx.log(DumpIncompleteLine(kept, cut));
  s.DataLength = kept;
  s.DataCursor = kept;
  s.Progress = kept;
  s.InBlock = false;
  s.TransferDone = true;
  s.DumpArmed = false;
  s.DumpUnsaved = kept > 0;
  // The multi-block countdown would end the dump a second time.
  s.BlockIdleTicks = 0;
  // What the kept part holds, as at the end of any other dump.
  ReportDumpEnd(ctx, DumpOutcome::End::CutShort, cut);
}

namespace {

void EndWrite(TransferContext& ctx) {
  TransferState& s = ctx.state;
  // DataCursor counts the bytes handed to the engine, Write.total what the
  // write was to send. Even with nothing left unsent the last chunk's
  // SendDone never came, so the write is not known to be complete.
  const int32_t handed = s.DataCursor;
  const int32_t unsent = s.Write.total > handed ? s.Write.total - handed : 0;
  ctx.log(WriteIncompleteLine(handed, unsent));
  ctx.events.progressChanged({});
  CancelBlockPause(ctx);
  s.Write.running = false;
  s.TransferDone = false;
  WriteOutcome outcome;
  outcome.end = WriteOutcome::End::LinkLost;
  outcome.bytesSent = handed;
  outcome.bytesUnsent = unsent;
  outcome.blocks = s.Write.blockEnds;
  ctx.events.writeEnded(outcome);
}

}  // namespace

int32_t CompleteBlocksLength(const uint8_t* data, int32_t length) {
  for (int32_t end = length; end > 0; --end) {
    if (data[end - 1] == kSysExEnd) return end;
  }
  return 0;
}

std::string DumpIncompleteLine(int32_t keptBytes, int32_t cutBytes) {
  std::string line = " Memory dump incomplete: " + std::to_string(keptBytes) + " bytes kept";
  if (cutBytes > 0) {
    line += ", last block cut off (" + std::to_string(cutBytes) + " bytes dropped) ";
  } else {
    line += ", last block complete ";
  }
  return line;
}

std::string WriteIncompleteLine(int32_t handedBytes, int32_t unsentBytes) {
  return " Memory write incomplete: " + std::to_string(handedBytes) +
         " bytes handed to the port, " + std::to_string(unsentBytes) + " bytes not sent ";
}

void EndTransfersOnLinkLoss(TransferContext& ctx) {
  TransferState& s = ctx.state;
  if (s.DumpArmed && !s.TransferDone) EndCaptureCutShort(ctx);
  if (s.Write.running) EndWrite(ctx);
  s.WriteQueued = false;
  s.SendMode = false;
  s.BlockInFlight = false;
  s.BlockIdleTicks = 0;
  s.ChordSounding = false;
}

}  // namespace telvano
