/*
 * Counts the dump's silence and the settling time down by one per tick, acts when either reaches
 * zero, then lets the write check tick.
 */
#include "transfer/timer_tick.h"

#include "transfer/dump_report.h"
#include "transfer/write_verify.h"

namespace telvano {

bool CountdownRunning(const TransferState& s) {
  return s.BlockIdleTicks > 0 || (s.Settling && s.SettleTicks > 0) || VerifyCountdownRunning(s);
}

void TimerTick(TransferContext& ctx) {
  TransferState& s = ctx.state;

  if (ctx.options.multiBlocks && s.BlockIdleTicks > 0) {
    --s.BlockIdleTicks;
    // Tested only after a decrement, so one countdown ends one dump: 1 becomes 0 here, and later
    // ticks skip it until reloaded.
    if (s.BlockIdleTicks == 0) {
      // Two seconds of silence: the multi-block dump is over.
      FinishDump(ctx, DumpEnd::LineWentQuiet);
      ReportDumpEnd(ctx, DumpOutcome::End::LineWentQuiet);
      ctx.loop.processPendingWork();
    }
  }

  if (s.Settling && s.SettleTicks > 0) {
    --s.SettleTicks;
    if (s.SettleTicks == 0) s.Settling = false;
  }

  VerifyTick(ctx);
}

}  // namespace telvano
