#include "commands/port_opening.h"

#include "files/port_name.h"
#include "transfer/converter_controls.h"
#include "transfer/reset_transfer.h"
#include "commands/port_failure_text.h"

namespace {

constexpr int32_t kReceiveChunkSize = 8;
constexpr int32_t kSettleTicksAfterOpen = 3;

void ClosePort(TransferContext& ctx) {
  TransferState& s = ctx.state;
  WindowOps& w = ctx.window;
  s.Settling = true;
  s.TransferDone = true;
  ctx.link.close_port();
  w.setText(Control::Button_Open, "Open");
  w.setPortLamp(false);
  w.setText(Control::Label9, " Closed");
  w.setEnabled(Control::ComboBox1, true);
  w.setEnabled(Control::CheckBox1, true);
  w.setEnabled(Control::RadioGroup1, !w.isChecked(Control::CheckBox1));
  s.PortOpen = false;
  w.clearLog();
}

void ReportOpeningFailed(TransferContext& ctx, const std::string& why) {
  WindowOps& w = ctx.window;
  w.clearLog();
  ctx.state.PortOpen = false;
  w.appendLog(kPortOpeningError);
  if (!why.empty()) w.appendLog(why);
  w.processPendingWork();
  w.beep();
}

void OpenPort(TransferContext& ctx) {
  TransferState& s = ctx.state;
  WindowOps& w = ctx.window;

  // The previous connection's worker may still be handing over its Closed
  // report, which only the UI thread can take; a new worker must not start
  // while the old one still talks to the window.
  if (!s.LinkClosed) WaitForLinkClosed(w, s, kPreviousLinkGraceMs);

  s.Settling = true;
  s.TransferDone = false;
  ctx.link.set_receive_size(kReceiveChunkSize);
  const ConverterType type = SelectedConverterType(w);
  s.BaudRate = OpeningSpeed(type);

  // A name too long to be used whole is not cut to another name.
  if (!PortNameFits(s.PortName)) {
    ReportOpeningFailed(ctx, PortNameTooLongLine(s.PortName));
    return;
  }
  if (ctx.link.open_port(s.PortName.c_str(), s.BaudRate, 0, 8, false) != SerialLink::kOpenOk) {
    ReportOpeningFailed(ctx, OpenFailureLine(s.PortName, ctx.link.last_open_failure()));
    return;
  }

  ApplyReceiveLine(ctx.link, type, w);
  w.setText(Control::Button_Open, "Close");
  w.setPortLamp(true);
  w.setText(Control::Label9, " Open");
  w.setEnabled(Control::ComboBox1, false);
  w.setEnabled(Control::CheckBox1, false);
  w.setEnabled(Control::RadioGroup1, false);
  s.LinkClosed = false;
  s.PortOpen = true;
  s.SettleTicks = kSettleTicksAfterOpen;
  w.setEnabled(Control::Timer1, true);
  w.clearLog();
}

}  // namespace

void Button_OpenClick(TransferContext& ctx) {
  ctx.window.setEnabled(Control::Button_Open, false);
  if (ctx.state.PortOpen) {
    ClosePort(ctx);
  } else {
    OpenPort(ctx);
  }
  ResetTransfer(ctx, ResetVariant::Port);
}

bool WaitForLinkClosed(WindowOps& window, const TransferState& state, int limitMs) {
  // Turns are counted rather than clocked: each one sleeps at least a turn's
  // time, so the limit is never cut short.
  const int turns = limitMs > 0 ? (limitMs + kWaitTurnMs - 1) / kWaitTurnMs : -1;
  for (int turn = 0; turns < 0 || turn < turns; ++turn) {
    window.processPendingWork();
    if (state.LinkClosed) return true;
    window.pause(kWaitTurnMs);
  }
  window.processPendingWork();
  return state.LinkClosed;
}
