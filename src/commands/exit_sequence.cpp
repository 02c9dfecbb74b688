#include "commands/exit_sequence.h"

#include "commands/port_opening.h"
#include "transfer/memory_write.h"
#include "transfer/test_transmission.h"
#include "transfer/unsaved_dump.h"

namespace telvano {

bool Button4Click(TransferContext& ctx, const std::function<void()>& writeSettings,
                  const std::function<void()>& closeWindow) {
  if (!ConfirmDropUnsavedDump(ctx)) return false;
  EndChordEarly(ctx);
  // The waits below serve the window: a write's pause must not send its
  // next block to the port being closed.
  CancelBlockPause(ctx);
  writeSettings();
  if (ctx.state.PortOpen) {
    ctx.link.close_port();
    WaitForLinkClosed(ctx.loop, ctx.state, 0);
    ctx.loop.pause(kExitPauseMs);
  }
  closeWindow();
  return true;
}

bool StopLinkBeforeClose(TransferContext& ctx, int limitMs) {
  EndChordEarly(ctx);
  CancelBlockPause(ctx);
  if (ctx.state.LinkClosed) return true;
  // Without PortOpen the port was closed already and only the report is
  // still on its way; a second stop request would outlive this connection.
  if (ctx.state.PortOpen) ctx.link.close_port();
  return WaitForLinkClosed(ctx.loop, ctx.state, limitMs);
}

}  // namespace telvano
