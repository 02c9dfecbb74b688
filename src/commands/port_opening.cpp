#include "commands/port_opening.h"

#include "files/port_name.h"
#include "transfer/link_loss.h"
#include "transfer/port_open_check.h"
#include "transfer/reset_transfer.h"
#include "transfer/test_transmission.h"
#include "transfer/unsaved_dump.h"
#include "commands/port_failure_text.h"
#include "serial/device_path.h"

namespace telvano {

namespace {

constexpr int32_t kReceiveChunkSize = 8;
constexpr int32_t kSettleTicksAfterOpen = 3;

// A closed port, whether the user closed it or the link was lost.
void ShowPortClosed(TransferContext& ctx) {
  ctx.state.PortOpen = false;
  ctx.events.portShown(false, ctx.options.converter);
}

void ShowPortOpen(TransferContext& ctx, ConverterType type) { ctx.events.portShown(true, type); }

void CloseLine(TransferContext& ctx) {
  TransferState& s = ctx.state;
  // The chord's Note Off must leave before the port goes.
  EndChordEarly(ctx);
  s.Settling = true;
  s.TransferDone = true;
  ctx.link.close_port();
  ShowPortClosed(ctx);
  ctx.events.logCleared();
}

void ReportOpeningFailed(TransferContext& ctx, const std::string& why) {
  ctx.events.logCleared();
  ctx.state.PortOpen = false;
  ctx.log(kPortOpeningError);
  if (!why.empty()) ctx.log(why);
  ctx.loop.processPendingWork();
  ctx.events.alert();
}

void OpenLine(TransferContext& ctx) {
  TransferState& s = ctx.state;

  // The previous connection's worker may still be handing over its Closed
  // report, which only the UI thread can take; a new worker must not start
  // while the old one still talks to the window.
  if (!s.LinkClosed) WaitForLinkClosed(ctx.loop, s, kPreviousLinkGraceMs);

  s.Settling = true;
  s.TransferDone = false;
  ctx.link.set_receive_size(kReceiveChunkSize);
  const ConverterType type = ctx.options.converter;
  s.BaudRate = OpeningSpeed(type);

  // A name too long to be used whole is not cut to another name.
  const std::string& port = ctx.options.portName;
  if (!PortNameFits(port)) {
    ReportOpeningFailed(ctx, PortNameTooLongLine(port));
    return;
  }
  if (ctx.link.open_port(port.c_str(), s.BaudRate, 0, 8, false) != SerialLink::kOpenOk) {
    ReportOpeningFailed(ctx, OpenFailureLine(port, ctx.link.last_open_failure()));
    return;
  }

  const bool lineTaken = ApplyReceiveLine(ctx.link, type);
  ShowPortOpen(ctx, type);
  s.LinkClosed = false;
  s.PortOpen = true;
  s.SettleTicks = kSettleTicksAfterOpen;
  ctx.loop.startTicking();
  ctx.events.logCleared();
  // Said once, at the opening: the other converters do not need the RTS
  // line, and this one switches between its speeds by it alone.
  if (!lineTaken && ConverterRowOf(type).needsRtsLine) ctx.log(RtsLineNotSetLine(port));
}

void OpenOrClose(TransferContext& ctx, UnsavedDump unsaved) {
  // A "Close" must never open the port: what it does is fixed before the
  // question, which lets the link be lost meanwhile.
  const bool closing = ctx.state.PortOpen;
  // Either way the port reset drops the buffer.
  if (unsaved == UnsavedDump::AskFirst && !ConfirmDropUnsavedDump(ctx)) return;
  // The port went by itself: the loss has shown the closed state and kept
  // the dump, which stays (the Yes was to a close that did not happen).
  if (closing && PortLostMeanwhile(ctx, "the dump is kept.")) return;
  ctx.events.commandAvailable(Command::PortCommand, false);
  if (ctx.state.PortOpen) {
    CloseLine(ctx);
  } else {
    OpenLine(ctx);
  }
  ResetTransfer(ctx, ResetVariant::Port);
}

}  // namespace

void OpenOrClosePort(TransferContext& ctx) { OpenOrClose(ctx, UnsavedDump::AskFirst); }

bool OpenPort(TransferContext& ctx) {
  if (!ctx.state.PortOpen) OpenOrClose(ctx, UnsavedDump::AskFirst);
  return ctx.state.PortOpen;
}

void ClosePort(TransferContext& ctx, UnsavedDump unsaved) {
  if (ctx.state.PortOpen) OpenOrClose(ctx, unsaved);
}

bool WaitForLinkClosed(UiLoop& window, const TransferState& state, int limitMs) {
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

void OnLinkClosed(TransferContext& ctx, bool userClosed) {
  TransferState& s = ctx.state;
  if (!s.PortOpen || userClosed) return;
  EndTransfersOnLinkLoss(ctx);
  s.Settling = true;
  // The worker has ended by itself; this lets the engine take it back, as
  // after a close, so the next opening starts clean.
  ctx.link.close_port();
  ShowPortClosed(ctx);
  ctx.log(ConnectionLostLine(ctx.options.portName));
  ctx.events.alert();
  ctx.events.connectionLost();
  // Every command is usable again (each refuses what needs the port); a
  // dump that was kept can be saved.
  ctx.events.commandsAvailable(true);
  ctx.events.commandAvailable(Command::PortCommand, true);
}

std::string RtsLineNotSetLine(const std::string& portName) {
  return " " + PortNameShown(portName) +
         ": the port did not set its RTS line; the RTS converter may not switch between its "
         "reading and writing speeds ";
}

std::string ConnectionLostLine(const std::string& portName) {
  return " Connection lost: " + portName + " ";
}

}  // namespace telvano
