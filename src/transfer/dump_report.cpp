#include "transfer/dump_report.h"

#include <string>

#include "transfer/sysex_summary.h"

void LogSysexSummary(WindowOps& window, const uint8_t* data, int32_t length) {
  if (length <= 0) return;
  const SysexSummary summary = SummarizeSysex(data, static_cast<std::size_t>(length));
  for (const std::string& line : SummaryLines(summary)) window.appendLog(line);
}

void ReportDumpEnd(TransferContext& ctx) {
  LogSysexSummary(ctx.window, ctx.state.DataBuffer.data(), ctx.state.DataLength);
  ctx.window.setProgress(0, 0);
}
