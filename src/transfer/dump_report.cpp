/*
 * Closes a capture in two steps and reports its progress while it grows. FinishDump settles the
 * state flags and controls; ReportDumpEnd then describes the bytes and passes the outcome on,
 * unless a write's check claims them. Both rely on the DataLength left in TransferState, so it
 * must not be reset between the two calls.
 */
#include "transfer/dump_report.h"

#include <string>

#include "sysex/sysex_summary.h"
#include "transfer/write_verify.h"

namespace telvano {

bool LogSysexSummary(TransferEvents& events, const uint8_t* data, int32_t length) {
  if (length <= 0) return false;
  const SysexSummary summary = SummarizeSysex(data, static_cast<std::size_t>(length));
  for (const std::string& line : SummaryLines(summary)) events.logLine(LogKind::Message, line);
  return summary.wrongCount > 0 || summary.cutShortCount > 0;
}

void FinishDump(TransferContext& ctx, DumpEnd how) {
  TransferState& s = ctx.state;
  s.InBlock = false;
  s.TransferDone = true;
  s.DumpUnsaved = s.DataLength > 0;
  if (how == DumpEnd::BlockEnded || s.DataLength != 0) ctx.events.alert();
  ctx.events.commandAvailable(Command::SaveDump, true);
  ctx.events.commandAvailable(Command::MemoryDump, true);
  ctx.events.portCommandOffers(PortCommandOffer::Close);
}

void ReportDumpEnd(TransferContext& ctx, DumpOutcome::End end, int32_t droppedBytes) {
  // The answer to a write's check is compared, not kept as a dump.
  if (ConcludeVerifyCapture(ctx, end)) return;
  const TransferState& s = ctx.state;
  DumpOutcome outcome;
  outcome.end = end;
  // An empty capture logs nothing here and gives false, so its outcome is not doubtful.
  outcome.doubtful = LogSysexSummary(ctx.events, s.DataBuffer.data(), s.DataLength);
  ctx.events.progressChanged({});
  // The span only points into the capture buffer: a receiver that needs the bytes after the buffer
  // is reused must copy them.
  outcome.data = std::span<const uint8_t>(s.DataBuffer.data(), static_cast<std::size_t>(s.DataLength));
  outcome.blocks = s.CapturedBlockEnds;
  outcome.droppedBytes = droppedBytes;
  ctx.events.dumpEnded(outcome);
}

void ReportDumpProgress(TransferContext& ctx) {
  const TransferState& s = ctx.state;
  TransferProgress progress;
  progress.activity = Activity::Dump;
  progress.bytes = s.DataLength;
  progress.blocks = s.CapturedBlockEnds;
  progress.barDone = s.DataLength;
  ctx.events.progressChanged(progress);
}

}  // namespace telvano
