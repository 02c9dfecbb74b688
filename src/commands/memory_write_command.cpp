#include "commands/memory_write_command.h"

#include "serial/converter.h"
#include "sysex/sysex_summary.h"
#include "transfer/block_pause.h"
#include "transfer/link_loss.h"
#include "transfer/memory_write.h"
#include "transfer/port_open_check.h"
#include "transfer/test_transmission.h"
#include "transfer/write_check.h"
#include "transfer/write_pace.h"

namespace telvano {

void WriteToMemory(TransferContext& ctx, const VerifyRequest* verify) {
  if (!RequirePortOpen(ctx)) return;
  TransferState& s = ctx.state;
  if (s.DataLength == 0) {
    ctx.log(kFirstOpenFile);
    ctx.events.alert();
    return;
  }
  // Overwriting the synthesizer's memory with data that is not sound SysEx
  // cannot be undone: let the user decide first. No leaves everything as it
  // was, the data still loaded.
  const bool multi = ctx.options.multiBlocks;
  const std::size_t toSend =
      multi ? static_cast<std::size_t>(s.DataLength)
            : FirstBlockEnd(s.DataBuffer.data(), static_cast<std::size_t>(s.DataLength));
  // A write that waited for the test was looked at when it was given.
  const bool confirmed = s.WriteConfirmed;
  s.WriteConfirmed = false;
  if (!confirmed) {
    if (const auto doubt = WriteDoubt(s.DataBuffer.data(), toSend)) {
      if (!ctx.questions.ask(Question::WriteDoubtfulData, *doubt)) return;
      if (PortLostMeanwhile(ctx, "nothing written.")) return;
    }
  }
  // The write's plan; its counts start with it.
  s.Write = WriteRun{};
  s.Write.total = static_cast<int32_t>(toSend);
  // A queued write comes back here with its check already planned.
  if (verify != nullptr) {
    PlanVerify(s, *verify);
  } else if (!confirmed) {
    DropVerify(s);
  }
  s.Write.pace = WritePaceOf(ctx.options);
  s.Write.waitBarTotal =
      PlanWrite(s.DataBuffer.data(), static_cast<int32_t>(toSend), multi, s.Write.pace).waitBarBytes;

  if (s.TestBusy) {
    // The test still offers its blocks from its pauses; the write starts as
    // soon as the test ends, so the chord's Note Off is never left out.
    if (!s.WriteQueued) {
      s.WriteQueued = true;
      s.WriteConfirmed = true;
      ctx.events.commandsAvailable(false);
      ctx.log(" Write to memory starts when the test has ended. ");
    }
    return;
  }

  StartWrite(ctx);
}

void StopWrite(TransferContext& ctx) {
  TransferState& s = ctx.state;
  if (!s.Write.running) return;
  // No chunk follows; the one on the line must leave before the line is put
  // back, or the switch would cut it.
  s.Write.running = false;
  CancelBlockPause(ctx);
  WaitForBlockToLeave(ctx);
  WriteOutcome outcome;
  outcome.end = WriteOutcome::End::Stopped;
  outcome.bytesSent = s.DataCursor;
  outcome.bytesUnsent = s.Write.total > s.DataCursor ? s.Write.total - s.DataCursor : 0;
  outcome.blocks = s.Write.blockEnds;
  // A port lost meanwhile has said how far the write got.
  if (!s.PortOpen) return;
  LeaveWriteLine(ctx.link, ctx.options.converter, ctx.sleep);
  ctx.log(WriteIncompleteLine(outcome.bytesSent, outcome.bytesUnsent));
  EndWriteUnfinished(ctx);
  ctx.events.writeEnded(outcome);
}

}  // namespace telvano
