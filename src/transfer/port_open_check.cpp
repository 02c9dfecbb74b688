#include "transfer/port_open_check.h"

namespace telvano {

bool RequirePortOpen(TransferContext& ctx) {
  if (ctx.state.PortOpen) return true;
  ctx.window.clearLog();
  ctx.window.appendLog(kOpenPortFirst);
  ctx.window.beep();
  return false;
}

bool PortLostMeanwhile(TransferContext& ctx, const std::string& notDone) {
  if (ctx.state.PortOpen) return false;
  ctx.window.appendLog(kPortLostMeanwhile + notDone + " ");
  ctx.window.beep();
  return true;
}

}  // namespace telvano
