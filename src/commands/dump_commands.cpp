#include "commands/dump_commands.h"

#include "transfer/link_loss.h"
#include "transfer/port_open_check.h"
#include "transfer/reset_transfer.h"
#include "transfer/test_transmission.h"
#include "transfer/unsaved_dump.h"

namespace telvano {

bool ArmDump(TransferContext& ctx) {
  if (RefusedWhileTestRuns(ctx)) return false;
  if (!RequirePortOpen(ctx)) return false;
  // Arming clears the buffer.
  if (!ConfirmDropUnsavedDump(ctx)) return false;
  if (PortLostMeanwhile(ctx, "no dump armed.")) return false;
  TransferState& s = ctx.state;
  ClearBuffer(s);
  // An instrument of the table answers with blocks of a known count.
  s.ExpectedBlocks = ctx.options.expectedDumpBlocks;
  s.DumpArmed = true;
  s.TransferDone = false;
  s.DataAfterBlockNoted = false;
  ctx.events.logCleared();
  ctx.events.statusShown("");
  ctx.log(" Run the Bulk Memory Dump function on your MIDI keyboard. ");
  ctx.events.alert();
  ctx.events.commandsAvailable(false);
  // A synthesizer without a dump button is asked for its dump: "Send test"
  // sends a typed request until the dump begins.
  ctx.events.commandAvailable(Command::SendTest, true);
  ctx.events.portCommandOffers(PortCommandOffer::StopDump);
  return true;
}

void CutDumpShort(TransferContext& ctx) {
  const TransferState& s = ctx.state;
  if (s.DumpArmed && !s.TransferDone) EndCaptureCutShort(ctx);
}

}  // namespace telvano
