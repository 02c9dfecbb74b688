#include "transfer/port_open_check.h"

bool RequirePortOpen(TransferContext& ctx) {
  if (ctx.state.PortOpen) return true;
  ctx.window.clearLog();
  ctx.window.appendLog(kOpenPortFirst);
  ctx.window.beep();
  return false;
}
