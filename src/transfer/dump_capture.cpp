#include "transfer/dump_capture.h"

#include <cstdio>
#include <string>

#include "sysex/hex_bytes.h"
#include "sysex/sysex_bytes.h"
#include "transfer/dump_report.h"
#include "transfer/reset_transfer.h"

namespace telvano {

namespace {

constexpr int32_t kBlockIdleReload = 20;  // ticks of 100 ms
// Once the blocks a capture expects have come, a short silence says the
// instrument is done; two seconds would only keep the user waiting.
bool ExpectedBlocksCame(const TransferState& s) {
  return s.ExpectedBlocks > 0 && s.CapturedBlockEnds >= s.ExpectedBlocks && s.DataLength > 0 &&
         s.DataBuffer[static_cast<std::size_t>(s.DataLength - 1)] == kSysExEnd;
}

bool MultiBlockMode(TransferContext& ctx) { return ctx.options.multiBlocks; }

// In single-block mode whatever follows the block is ignored. When that is
// more than line noise, the dump most likely had more blocks: say so, once.
void NoteDataAfterBlock(TransferContext& ctx, const uint8_t* bytes, int count) {
  TransferState& s = ctx.state;
  if (s.DataAfterBlockNoted) return;
  for (int i = 0; i < count; ++i) {
    if (IsClockOrSensing(bytes[i])) continue;
    s.DataAfterBlockNoted = true;
    ctx.log(kMoreDataFollowed);
    return;
  }
}

void CaptureChunk(TransferContext& ctx, const uint8_t* bytes, int count) {
  TransferState& s = ctx.state;
  const bool multi = MultiBlockMode(ctx);
  // Where the bytes that come after a finished single block begin.
  int afterBlock = 0;
  bool endedHere = false;

  if (!s.TransferDone) {
    afterBlock = count;
    for (int i = 0; i < count; ++i) {
      const uint8_t b = bytes[i];
      if (IsClockOrSensing(b)) continue;
      if (b == kSysExStart) {
        // The dump has begun: no request may go out in the middle of it.
        if (!s.InBlock && s.DataLength == 0) ctx.events.commandAvailable(Command::SendTest, false);
        s.InBlock = true;
        if (!multi) {
          // A block cut short by a new F0 is dropped: start over.
          s.DataCursor = 0;
          s.DataLength = 0;
          s.CapturedBlockEnds = 0;
        }
      }
      // Bytes before the first F0 are skipped: among them may be the end of
      // an earlier transmission, F7 included, which ends nothing.
      if (!s.InBlock) continue;
      // The limit test before each chunk keeps every chunk inside the
      // buffer; this only guards its end.
      if (s.DataCursor >= DataBufferSize) break;
      s.DataBuffer[static_cast<std::size_t>(s.DataCursor)] = b;
      ++s.DataCursor;
      ++s.DataLength;
      if (b == kSysExEnd) ++s.CapturedBlockEnds;
      if (!multi && b == kSysExEnd) {
        FinishDump(ctx, DumpEnd::BlockEnded);
        endedHere = true;
        afterBlock = i + 1;
        break;
      }
    }
    // Real-time bytes carry no dump data: a chunk that ends with one does not
    // keep the dump alive.
    if (multi && s.InBlock && count > 0 && !IsClockOrSensing(bytes[count - 1])) {
      s.BlockIdleTicks = ExpectedBlocksCame(s) ? kQuietAfterExpectedTicks : kBlockIdleReload;
    }
  }

  if (s.DataLength != s.Progress) {
    char line[32];
    std::snprintf(line, sizeof line, " > %ld ", static_cast<long>(s.DataLength));
    ctx.events.logLine(LogKind::Count, line);
    s.Progress = s.DataLength;
    if (!endedHere) ReportDumpProgress(ctx);
  }

  if (endedHere) ReportDumpEnd(ctx, DumpOutcome::End::BlockEnded);
  if (!multi && s.TransferDone) NoteDataAfterBlock(ctx, bytes + afterBlock, count - afterBlock);
}

void ShowChunk(TransferContext& ctx, const uint8_t* bytes, int count) {
  const std::string hex = HexBytes(bytes, count, HexLayout::Padded, ClockAndSensing::Skip);
  if (!hex.empty()) ctx.events.logLine(LogKind::Incoming, " >" + hex);
}

}  // namespace

void HandleIncomingBytes(TransferContext& ctx, const uint8_t* bytes, int count) {
  TransferState& s = ctx.state;
  if (s.Settling || s.SendMode) return;

  // The limit only matters while a capture still stores bytes. A finished
  // dump of up to MaxDataLength + 7 bytes must survive the stray bytes that
  // follow it (active sensing every 300 ms) until the user has saved it.
  // A chunk that would not fit whole into the spare room behind the limit
  // ends the capture the same way: cutting it would keep a broken dump.
  const bool storing = s.DumpArmed && !s.TransferDone;
  if (storing && (s.DataLength >= MaxDataLength || s.DataLength + count > DataBufferSize)) {
    ctx.events.errorShown(kBufferOverloaded);
    ResetTransfer(ctx, ResetVariant::Overload);
    DumpOutcome outcome;
    outcome.end = DumpOutcome::End::Overloaded;
    ctx.events.dumpEnded(outcome);
    return;
  }

  if (s.DumpArmed) {
    CaptureChunk(ctx, bytes, count);
  } else {
    ShowChunk(ctx, bytes, count);
  }
}

}  // namespace telvano
