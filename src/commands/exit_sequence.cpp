#include "commands/exit_sequence.h"

#include "commands/port_opening.h"

void Button4Click(TransferContext& ctx, const std::function<void()>& writeSettings,
                  const std::function<void()>& closeWindow) {
  writeSettings();
  if (ctx.state.PortOpen) {
    ctx.link.close_port();
    WaitForLinkClosed(ctx.window, ctx.state, 0);
    ctx.window.pause(kExitPauseMs);
  }
  closeWindow();
}

bool StopLinkBeforeClose(TransferContext& ctx, int limitMs) {
  if (ctx.state.LinkClosed) return true;
  // Without PortOpen the port was closed already and only the report is
  // still on its way; a second stop request would outlive this connection.
  if (ctx.state.PortOpen) ctx.link.close_port();
  return WaitForLinkClosed(ctx.window, ctx.state, limitMs);
}
