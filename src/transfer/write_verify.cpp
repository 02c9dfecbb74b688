/*
 * Checks a memory write by reading the synthesizer's memory back and comparing. A check moves
 * through the phases of VerifyRun: planned, kept beside the running write, settling, then awaiting
 * the answer, with VerifyTick driving the last two. The answer is captured into the same buffer
 * the write was sent from, so the written bytes are set aside when the write starts and put back
 * once the check has its verdict. ConcludeVerifyCapture gives the verdict when the capture ends,
 * and AbandonVerify when the port is reset.
 */
#include "transfer/write_verify.h"

#include <algorithm>
#include <string>

#include "sysex/dump_comparison.h"
#include "sysex/typed_messages.h"
#include "transfer/block_pause.h"
#include "transfer/link_loss.h"
#include "transfer/reset_transfer.h"
#include "transfer/test_transmission.h"

namespace telvano {

namespace {

constexpr int kTickMs = 100;

// Rounds up to whole ticks, with at least one: 500 ms make 5 ticks, 501 ms make 6, and 0 ms still
// makes 1.
int32_t Ticks(int ms) { return std::max<int32_t>(1, (ms + kTickMs - 1) / kTickMs); }

// "2 s", "1.5 s".
std::string SecondsText(int32_t ms) {
  std::string text = std::to_string(ms / 1000);
  // The tenths are cut, not rounded. Report passes whole ticks of 100 ms, so nothing is lost
  // there.
  if (ms % 1000 != 0) text += "." + std::to_string(ms % 1000 / 100);
  return text + " s";
}

int32_t WrittenBlocks(const VerifyRun& v) {
  return CountBlocks(v.written.data(), static_cast<int32_t>(v.written.size()));
}

// The written data goes back into the buffer, loaded as a file is: ready to
// be written again, the commands but the file ones waiting.
void LoadWrittenAgain(TransferContext& ctx) {
  TransferState& s = ctx.state;
  const auto length = static_cast<int32_t>(s.Verify.written.size());
  // The copy does not grow the buffer, which must still have room for everything that was taken
  // from it.
  std::copy(s.Verify.written.begin(), s.Verify.written.end(), s.DataBuffer.begin());
  s.DataLength = length;
  s.Progress = length;
  s.DataCursor = 0;
  s.CapturedBlockEnds = 0;
  s.InBlock = false;
  s.DumpArmed = false;
  s.DumpUnsaved = false;
  s.TransferDone = false;
  s.BlockIdleTicks = 0;
  s.ExpectedBlocks = 0;
  s.SendMode = true;
  // The phase ends before the events go out, so a handler that looks at it finds no check running.
  s.Verify.phase = VerifyRun::Phase::None;
  ctx.events.commandsAvailable(false);
  ctx.events.commandAvailable(Command::LoadFile, true);
  ctx.events.commandAvailable(Command::WriteToMemory, true);
  ctx.events.portCommandOffers(PortCommandOffer::Close);
}

// Counts the blocks from `written`, so a caller may clear that only after this returns.
void Report(TransferContext& ctx, VerifyOutcome outcome) {
  TransferState& s = ctx.state;
  outcome.blocksWritten = WrittenBlocks(s.Verify);
  switch (outcome.end) {
    case VerifyOutcome::End::Verified:
      ctx.log(" Verified: the synthesizer holds the " + BlocksText(outcome.blocksWritten) +
              " written. ");
      break;
    case VerifyOutcome::End::Differs:
      ctx.log(" Not verified: what the synthesizer holds differs from what was written in " +
              BlocksText(outcome.comparison.counted()) + " (" + std::to_string(outcome.blocksWritten) +
              " written, " + std::to_string(outcome.comparison.secondBlocks) + " answered). ");
      break;
    case VerifyOutcome::End::NoAnswer:
      ctx.log(" Not verified: no answer came within " +
              SecondsText(s.Verify.timeoutTicks * kTickMs) + ". The write itself went out. ");
      break;
    case VerifyOutcome::End::NotAsked:
      ctx.log(" Not verified: the request did not go out. The write itself went out. ");
      break;
    case VerifyOutcome::End::Abandoned:
      ctx.log(" Not verified: the port closed before the answer was complete. ");
      break;
  }
  outcome.answer = s.Verify.answer;
  ctx.events.verifyEnded(outcome);
}

void StartVerifyCapture(TransferContext& ctx) {
  TransferState& s = ctx.state;
  VerifyRun& v = s.Verify;
  if (!s.PortOpen) {
    v.phase = VerifyRun::Phase::None;
    return;
  }
  // From here on the buffer belongs to the answer, and `written` is what the comparison and the
  // reload rely on.
  ClearBuffer(s);
  s.DumpArmed = true;
  s.TransferDone = false;
  s.DataAfterBlockNoted = false;
  s.BlockIdleTicks = 0;
  // A single-block write sent one block; with multi blocks the answer ends
  // soon after the last block written has come.
  s.ExpectedBlocks = ctx.options.multiBlocks ? WrittenBlocks(v) : 0;
  // Set before the request is sent, so that a capture or a port reset that ends during the sending
  // is taken as the check's.
  v.phase = VerifyRun::Phase::Awaiting;
  v.silentTicks = 0;
  v.lastLength = 0;
  v.answer.clear();
  ctx.log(kVerifyAsking);
  ctx.events.portCommandOffers(PortCommandOffer::StopDump);
  const TypedMessages request{TypedMessages::Kind::SysEx, v.request, {}};
  if (TransmitTest(ctx, request, {})) return;
  // The request went nowhere: nothing will answer it.
  if (v.phase != VerifyRun::Phase::Awaiting) return;
  // A closed port gets its verdict from AbandonVerify, not here.
  if (!s.PortOpen) return;
  s.DumpArmed = false;
  VerifyOutcome outcome;
  outcome.end = VerifyOutcome::End::NotAsked;
  LoadWrittenAgain(ctx);
  Report(ctx, outcome);
  // Cleared last, because the reload and the report both read it.
  v.written.clear();
}

}  // namespace

std::string VerifyDiffersText(const VerifyOutcome& outcome) {
  return "The synthesizer does not hold what was written: " +
         BlocksText(outcome.comparison.counted()) +
         " differ. The log names them. Try a slower pace (smaller chunks, a longer delay), and "
         "check that the synthesizer's memory protect is off.";
}

// Begins with a fresh VerifyRun, so no answer, kept data or timeout flag of an earlier check
// carries over. The default 10000 ms become 100 ticks.
void PlanVerify(TransferState& s, const VerifyRequest& verify) {
  s.Verify = VerifyRun{};
  s.Verify.phase = VerifyRun::Phase::Planned;
  s.Verify.request = verify.request;
  s.Verify.timeoutTicks = Ticks(verify.timeoutMs);
}

void VerifyWriteStarted(TransferState& s) {
  VerifyRun& v = s.Verify;
  if (v.phase != VerifyRun::Phase::Planned) return;
  v.phase = VerifyRun::Phase::AfterWrite;
  // Write.total must be set by now and lie within the buffer. Only these bytes are compared later,
  // which in single-block mode is the first block alone.
  v.written.assign(s.DataBuffer.begin(), s.DataBuffer.begin() + s.Write.total);
}

// Leaves a check that is settling or awaiting its answer alone: its write has completed, and
// AbandonVerify ends it with a report.
void DropVerify(TransferState& s) {
  if (s.Verify.phase == VerifyRun::Phase::Planned ||
      s.Verify.phase == VerifyRun::Phase::AfterWrite) {
    s.Verify.phase = VerifyRun::Phase::None;
    s.Verify.written.clear();
  }
}

bool VerifyWriteFinished(TransferContext& ctx) {
  TransferState& s = ctx.state;
  VerifyRun& v = s.Verify;
  if (v.phase != VerifyRun::Phase::AfterWrite) return false;
  // The pace is the one the write ran with, not the present options. Without a pause the 500 ms of
  // kVerifySettleMs give 5 ticks.
  const int pause = s.Write.pace.pauseAfterBlockMs;
  v.phase = VerifyRun::Phase::Settling;
  v.settleTicks = Ticks(pause > 0 ? pause : kVerifySettleMs);
  ctx.loop.startTicking();
  return true;
}

bool VerifyCountdownRunning(const TransferState& s) {
  return s.Verify.phase == VerifyRun::Phase::Settling ||
         s.Verify.phase == VerifyRun::Phase::Awaiting;
}

void VerifyTick(TransferContext& ctx) {
  TransferState& s = ctx.state;
  VerifyRun& v = s.Verify;
  if (v.phase == VerifyRun::Phase::Settling) {
    // StartVerifyCapture always leaves the Settling phase, so it runs once for a check.
    if (--v.settleTicks <= 0) StartVerifyCapture(ctx);
    return;
  }
  if (v.phase != VerifyRun::Phase::Awaiting || !s.DumpArmed || s.TransferDone) return;
  // Any change in length restarts the count, so the limit is on a gap and not on the whole answer.
  // With 100 ticks allowed, an answer may take minutes as long as no gap reaches 10 s.
  if (s.DataLength != v.lastLength) {
    v.lastLength = s.DataLength;
    v.silentTicks = 0;
    return;
  }
  if (++v.silentTicks < v.timeoutTicks) return;
  // Silence for the time allowed: what came so far is the answer, its
  // complete blocks compared (none: no answer at all).
  v.timedOut = true;
  // The flag must be set before this call: by it ConcludeVerifyCapture tells an answer ended by
  // silence from one cut off by a lost link.
  EndCaptureCutShort(ctx);
}

bool ConcludeVerifyCapture(TransferContext& ctx, DumpOutcome::End end) {
  TransferState& s = ctx.state;
  VerifyRun& v = s.Verify;
  if (v.phase != VerifyRun::Phase::Awaiting) return false;
  ctx.events.progressChanged({});
  // Taken out of the buffer before LoadWrittenAgain overwrites it.
  v.answer.assign(s.DataBuffer.begin(), s.DataBuffer.begin() + s.DataLength);
  VerifyOutcome outcome;
  if (end == DumpOutcome::End::CutShort && !v.timedOut) {
    // The link went while the answer came: the port's reset follows.
    outcome.end = VerifyOutcome::End::Abandoned;
    // With the phase at None, the AbandonVerify of the reset that follows finds nothing under way
    // and does not report a second time.
    v.phase = VerifyRun::Phase::None;
    Report(ctx, outcome);
    v.written.clear();
    return true;
  }
  // Only a capture without a single byte counts as no answer. A partial one is compared, even
  // after a timeout.
  if (v.answer.empty()) {
    outcome.end = VerifyOutcome::End::NoAnswer;
  } else {
    outcome.comparison = CompareDumps(v.written, v.answer);
    for (const std::string& line : DifferenceLines(outcome.comparison, "written", "the answer")) {
      ctx.log(" " + line + " ");
    }
    outcome.end =
        outcome.comparison.equal() ? VerifyOutcome::End::Verified : VerifyOutcome::End::Differs;
  }
  // The controls are back before the verdict's message box opens.
  LoadWrittenAgain(ctx);
  Report(ctx, outcome);
  v.written.clear();
  return true;
}

// A check still waiting for its write to end is dropped without a word, while one settling or
// awaiting is reported. The written data is not loaded again here, unlike after a completed
// comparison.
void AbandonVerify(TransferContext& ctx) {
  TransferState& s = ctx.state;
  const bool underWay = VerifyCountdownRunning(s);
  DropVerify(s);
  if (!underWay) return;
  s.Verify.phase = VerifyRun::Phase::None;
  VerifyOutcome outcome;
  outcome.end = VerifyOutcome::End::Abandoned;
  Report(ctx, outcome);
  s.Verify.written.clear();
}

}  // namespace telvano
