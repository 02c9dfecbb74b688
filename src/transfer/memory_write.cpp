#include "transfer/memory_write.h"

#include <cstdio>

#include "serial/converter.h"
#include "sysex/sysex_bytes.h"
#include "sysex/sysex_summary.h"
#include "transfer/block_pause.h"
#include "transfer/port_open_check.h"

namespace telvano {

namespace {

void LogRemaining(TransferContext& ctx, int32_t count) {
  char line[32];
  std::snprintf(line, sizeof line, " < %ld ", static_cast<long>(count));
  ctx.events.logLine(LogKind::Count, line);
}

void ShowProgress(TransferContext& ctx) {
  const TransferState& s = ctx.state;
  const WriteProgressFigures bar =
      WriteProgress(s.DataCursor, s.WriteTotal, s.PausesDone, s.PausesTotal, s.WritePauseMs);
  TransferProgress progress;
  progress.activity = Activity::Write;
  progress.bytes = s.DataCursor;
  progress.totalBytes = s.WriteTotal;
  progress.blocks = s.BlockEnds;
  progress.barDone = bar.done;
  progress.barTotal = bar.total;
  ctx.events.progressChanged(progress);
}


// Hands the next chunk of at most 128 bytes to the engine. In single-block
// mode the data to send ends at its first F7; it always ends at DataLength.
// With a pause after each block, a block's F7 ends its chunk too, so that
// the next block can wait.
void SendChunk(TransferContext& ctx) {
  TransferState& s = ctx.state;
  if (s.Progress <= 0) return;
  const bool multi = ctx.options.multiBlocks;
  const bool pauses = s.WritePauseMs > 0;

  uint8_t chunk[kWriteChunkSize];
  int n = 0;
  while (n < kWriteChunkSize) {
    const uint8_t b = s.DataBuffer[static_cast<std::size_t>(s.DataCursor)];
    ++s.DataCursor;
    chunk[n++] = b;
    if (b == kSysExEnd) ++s.BlockEnds;
    const bool endOfData = s.Progress - n <= 0;
    if (endOfData || (!multi && b == kSysExEnd)) {
      s.TransferDone = true;
      ++s.BlocksSent;
      ctx.events.alert();
      break;
    }
    if (pauses && b == kSysExEnd) {
      s.PauseDue = true;
      ++s.BlocksSent;
      break;
    }
  }

  ctx.link.send_block(chunk, n);
  s.BlockInFlight = true;
  s.Progress -= n;
  LogRemaining(ctx, s.Progress);
  ShowProgress(ctx);
  // The write is only complete once the engine reports its last chunk gone:
  // a port lost before that must not be reported as a finished write.
}

// The pause after a block is over: the next block goes out, unless the write
// has ended meanwhile.
void ResumeAfterPause(TransferContext& ctx) {
  TransferState& s = ctx.state;
  s.PauseWaiting = false;
  if (!s.WriteRunning) return;
  // Whatever closes the port cancels the pause; should it still come, no
  // byte goes to a port that is gone, and the write ends unfinished.
  if (PortLostMeanwhile(ctx, "the rest was not written.")) {
    EndWriteUnfinished(ctx);
    return;
  }
  ++s.PausesDone;
  if (!s.BlockInFlight) SendChunk(ctx);
}

}  // namespace

void EndWriteUnfinished(TransferContext& ctx) {
  TransferState& s = ctx.state;
  s.WriteRunning = false;
  s.SendMode = false;
  s.TransferDone = false;
  ctx.events.progressChanged({});
  ctx.setCommandControlsEnabled(true);
}

void CancelBlockPause(TransferContext& ctx) {
  TransferState& s = ctx.state;
  s.PauseDue = false;
  if (!s.PauseWaiting) return;
  s.PauseWaiting = false;
  ctx.loop.runAfter(0, {});
}

void StartWrite(TransferContext& ctx) {
  TransferState& s = ctx.state;
  s.TransferDone = false;
  s.SendMode = true;
  ctx.setCommandControlsEnabled(false);
  LogRemaining(ctx, s.DataLength);
  ctx.loop.processPendingWork();
  // The user may have closed the port meanwhile, which drops the data, or
  // the link was lost; either way the closed state is shown already.
  if (PortLostMeanwhile(ctx, "nothing written.") || s.DataLength == 0) return;

  EnterWriteLine(ctx.link, ctx.options.converter(), ctx.sleep);

  // Running from here on: no chunk may leave before the line is switched.
  s.WriteRunning = true;
  s.DataCursor = 0;
  s.Progress = s.DataLength;
  s.PauseDue = false;
  s.PauseWaiting = false;
  s.BlocksSent = 0;
  s.BlockEnds = 0;
  s.PausesDone = 0;
  // A block of the test may still be on its way; its SendDone sends the
  // first chunk then.
  if (!s.BlockInFlight) SendChunk(ctx);
  ctx.loop.processPendingWork();
}

std::optional<ConverterType> SendNextChunk(TransferContext& ctx) {
  TransferState& s = ctx.state;
  s.BlockInFlight = false;
  // Only a write that is running may send or finish; a SendDone of a test
  // block, or of a write the user has cut off, changes nothing.
  if (!s.WriteRunning) return std::nullopt;
  if (s.TransferDone) {
    const long notSent = s.DataLength - s.DataCursor;
    s.DataLength = 0;
    s.Progress = 0;
    ctx.log(kWriteCompleted);
    if (!ctx.options.multiBlocks && notSent > 0) {
      char line[96];
      std::snprintf(line, sizeof line, kBytesNotSent, notSent);
      ctx.log(line);
    }
    if (s.WritePauseMs > 0) ctx.log(BlocksSentLine(s.BlocksSent, s.WritePauseMs));
    WriteOutcome outcome;
    outcome.end = WriteOutcome::End::Completed;
    outcome.bytesSent = s.DataCursor;
    outcome.blocks = s.BlockEnds;
    ctx.events.writeEnded(outcome);
    // The controls come back with the finish, once the line is put back:
    // a dump armed before that would run on the write's line settings.
    return ctx.options.converter();
  }
  // The pause's end sends the next block; nothing sends it sooner.
  if (s.PauseWaiting) return std::nullopt;
  if (s.PauseDue) {
    // The block has left the line: the instrument stores it while the
    // window goes on, and the next block follows when the pause is over.
    s.PauseDue = false;
    s.PauseWaiting = true;
    ctx.loop.runAfter(s.WritePauseMs, [&ctx] { ResumeAfterPause(ctx); });
    return std::nullopt;
  }
  if (s.DataLength > 0) SendChunk(ctx);
  return std::nullopt;
}

void FinishWrite(TransferContext& ctx) {
  TransferState& s = ctx.state;
  // Closing the port while the line was being put back ended the write.
  if (!s.WriteRunning) return;
  s.WriteRunning = false;
  ctx.events.progressChanged({});
  s.TransferDone = false;
  s.SendMode = false;
  s.DumpArmed = false;
  ctx.setCommandControlsEnabled(true);
}

}  // namespace telvano
