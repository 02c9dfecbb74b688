#include "transfer/memory_write.h"

#include <cstdio>

#include "serial/converter.h"
#include "sysex/sysex_bytes.h"
#include "sysex/sysex_summary.h"
#include "transfer/block_pause.h"
#include "transfer/port_open_check.h"
#include "transfer/write_pace.h"
#include "transfer/write_verify.h"

namespace telvano {

namespace {

void LogRemaining(TransferContext& ctx, int32_t count) {
  char line[32];
  std::snprintf(line, sizeof line, " < %ld ", static_cast<long>(count));
  ctx.events.logLine(LogKind::Count, line);
}

void ShowProgress(TransferContext& ctx) {
  const TransferState& s = ctx.state;
  TransferProgress progress;
  progress.activity = Activity::Write;
  progress.bytes = s.DataCursor;
  progress.totalBytes = s.Write.total;
  progress.blocks = s.Write.blockEnds;
  progress.barDone = s.DataCursor + s.Write.waitBarDone;
  progress.barTotal = s.Write.total + s.Write.waitBarTotal;
  ctx.events.progressChanged(progress);
}

void ResumeAfterWait(TransferContext& ctx);

// Holds the rest of the write for `ms` on the UI loop's one-shot timer; the
// front end is served as usual meanwhile. `counted`: the wait is part of the
// write's pace, and the progress bar counts it when it is over.
void WaitThenResume(TransferContext& ctx, int ms, bool counted) {
  TransferState& s = ctx.state;
  s.Write.waiting = true;
  s.Write.waitingMs = counted ? ms : 0;
  ctx.loop.runAfter(ms, [&ctx] { ResumeAfterWait(ctx); });
}

// Hands the next chunk to the engine (see NextChunk for where it ends). A
// chunk the engine does not take, being still busy with a block, is offered
// again a moment later: counted as sent it would be lost, and the write
// would wait for a SendDone that never comes.
void SendChunk(TransferContext& ctx) {
  TransferState& s = ctx.state;
  if (s.Progress <= 0) return;
  const uint8_t* next = s.DataBuffer.data() + s.DataCursor;
  const ChunkCut cut = NextChunk(next, s.Progress, ctx.options.multiBlocks, s.Write.pace);
  if (!ctx.link.send_block(next, cut.bytes)) {
    WaitThenResume(ctx, kBusyRetryMs, /*counted=*/false);
    return;
  }
  s.BlockInFlight = true;
  s.DataCursor += cut.bytes;
  s.Write.blockEnds += cut.blockEnds;
  if (cut.endsWrite) {
    s.TransferDone = true;
    ++s.Write.blocksSent;
    ctx.events.alert();
  } else if (cut.endsBlock) {
    s.Write.pauseDue = true;
    ++s.Write.blocksSent;
  }
  s.Progress -= cut.bytes;
  LogRemaining(ctx, s.Progress);
  ShowProgress(ctx);
  // The write is only complete once the engine reports its last chunk gone:
  // a port lost before that must not be reported as a finished write.
}

// A wait between two chunks is over: the next chunk goes out, unless the
// write has ended meanwhile.
void ResumeAfterWait(TransferContext& ctx) {
  TransferState& s = ctx.state;
  s.Write.waiting = false;
  if (!s.Write.running) return;
  // Whatever closes the port cancels the wait; should it still come, no
  // byte goes to a port that is gone, and the write ends unfinished.
  if (PortLostMeanwhile(ctx, "the rest was not written.")) {
    EndWriteUnfinished(ctx);
    return;
  }
  s.Write.waitBarDone += PauseProgressBytes(s.Write.waitingMs);
  s.Write.waitingMs = 0;
  if (!s.BlockInFlight) SendChunk(ctx);
}

}  // namespace

void EndWriteUnfinished(TransferContext& ctx) {
  TransferState& s = ctx.state;
  s.Write.running = false;
  DropVerify(s);
  s.SendMode = false;
  s.TransferDone = false;
  ctx.events.progressChanged({});
  ctx.events.commandsAvailable(true);
}

void CancelBlockPause(TransferContext& ctx) {
  TransferState& s = ctx.state;
  s.Write.pauseDue = false;
  if (!s.Write.waiting) return;
  s.Write.waiting = false;
  ctx.loop.runAfter(0, {});
}

void StartWrite(TransferContext& ctx) {
  TransferState& s = ctx.state;
  s.TransferDone = false;
  s.SendMode = true;
  ctx.events.commandsAvailable(false);
  LogRemaining(ctx, s.DataLength);
  ctx.loop.processPendingWork();
  // The user may have closed the port meanwhile, which drops the data, or
  // the link was lost; either way the closed state is shown already.
  if (PortLostMeanwhile(ctx, "nothing written.") || s.DataLength == 0) {
    DropVerify(s);
    return;
  }

  EnterWriteLine(ctx.link, ctx.options.converter, ctx.sleep);

  // Running from here on: no chunk may leave before the line is switched.
  // The plan stays; the counts start afresh.
  WriteRun& run = s.Write;
  run = WriteRun{.total = run.total, .pace = run.pace, .waitBarTotal = run.waitBarTotal};
  run.running = true;
  VerifyWriteStarted(s);
  s.DataCursor = 0;
  s.Progress = s.DataLength;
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
  if (!s.Write.running) return std::nullopt;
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
    const WritePace& pace = s.Write.pace;
    if (pace.pauseAfterBlockMs > 0) ctx.log(BlocksSentLine(s.Write.blocksSent, pace.pauseAfterBlockMs));
    if (pace.chunkBytes < kMaxWriteChunkBytes || pace.chunkDelayMs > 0) {
      ctx.log(ChunkPaceLine(pace.chunkBytes, pace.chunkDelayMs));
    }
    WriteOutcome outcome;
    outcome.end = WriteOutcome::End::Completed;
    outcome.bytesSent = s.DataCursor;
    outcome.blocks = s.Write.blockEnds;
    ctx.events.writeEnded(outcome);
    // The controls come back with the finish, once the line is put back:
    // a dump armed before that would run on the write's line settings.
    return ctx.options.converter;
  }
  // The wait's end sends the next chunk; nothing sends it sooner.
  if (s.Write.waiting) return std::nullopt;
  // The chunk has left the line: a slow instrument takes it in, or stores
  // its block, while the front end goes on, and the next chunk follows when
  // the wait is over.
  if (const int wait = WaitAfterChunk(s.Write.pace, s.Write.pauseDue); wait > 0) {
    s.Write.pauseDue = false;
    WaitThenResume(ctx, wait, /*counted=*/true);
    return std::nullopt;
  }
  s.Write.pauseDue = false;
  if (s.DataLength > 0) SendChunk(ctx);
  return std::nullopt;
}

void FinishWrite(TransferContext& ctx) {
  TransferState& s = ctx.state;
  // Closing the port while the line was being put back ended the write.
  if (!s.Write.running) return;
  s.Write.running = false;
  ctx.events.progressChanged({});
  s.TransferDone = false;
  s.SendMode = false;
  s.DumpArmed = false;
  // A check of the write follows: the commands wait for its verdict.
  if (!VerifyWriteFinished(ctx)) ctx.events.commandsAvailable(true);
}

}  // namespace telvano
