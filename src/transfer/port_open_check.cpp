/*
 * Both checks read PortOpen but answer in opposite senses: true from RequirePortOpen means go on,
 * true from PortLostMeanwhile means stop.
 */
#include "transfer/port_open_check.h"

namespace telvano {

bool RequirePortOpen(TransferContext& ctx) {
  if (ctx.state.PortOpen) return true;
  ctx.events.logCleared();
  ctx.log(kOpenPortFirst);
  ctx.events.alert();
  return false;
}

bool PortLostMeanwhile(TransferContext& ctx, const std::string& notDone) {
  if (ctx.state.PortOpen) return false;
  ctx.log(kPortLostMeanwhile + notDone + " ");
  ctx.events.alert();
  return true;
}

}  // namespace telvano
