#include "transfer/dump_report.h"

#include <string>

#include "sysex/sysex_summary.h"

namespace telvano {

void LogSysexSummary(WindowOps& window, const uint8_t* data, int32_t length) {
  if (length <= 0) return;
  const SysexSummary summary = SummarizeSysex(data, static_cast<std::size_t>(length));
  for (const std::string& line : SummaryLines(summary)) window.appendLog(line);
}

void FinishDump(TransferContext& ctx, DumpEnd how) {
  TransferState& s = ctx.state;
  s.InBlock = false;
  s.TransferDone = true;
  s.DumpUnsaved = s.DataLength > 0;
  if (how == DumpEnd::BlockEnded || s.DataLength != 0) ctx.window.beep();
  ctx.window.setEnabled(Control::Button1, true);
  ctx.window.setEnabled(Control::Button2, true);
  ctx.window.setText(Control::Button_Open, "Close");
}

void ReportDumpEnd(TransferContext& ctx) {
  LogSysexSummary(ctx.window, ctx.state.DataBuffer.data(), ctx.state.DataLength);
  ctx.window.setProgress(0, 0);
}

}  // namespace telvano
