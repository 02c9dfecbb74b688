#include "transfer/dump_capture.h"

#include <cstdio>
#include <string>

#include "sysex/hex_bytes.h"
#include "sysex/sysex_bytes.h"
#include "transfer/dump_report.h"
#include "transfer/port_open_check.h"
#include "transfer/reset_transfer.h"
#include "transfer/test_transmission.h"
#include "transfer/unsaved_dump.h"

namespace telvano {

namespace {

constexpr int32_t kBlockIdleReload = 20;  // ticks of 100 ms

bool MultiBlockMode(TransferContext& ctx) { return ctx.options.multiBlocks; }

// In single-block mode whatever follows the block is ignored. When that is
// more than line noise, the dump most likely had more blocks: say so, once.
void NoteDataAfterBlock(TransferContext& ctx, const uint8_t* bytes, int count) {
  TransferState& s = ctx.state;
  if (s.DataAfterBlockNoted) return;
  for (int i = 0; i < count; ++i) {
    if (IsClockOrSensing(bytes[i])) continue;
    s.DataAfterBlockNoted = true;
    ctx.window.appendLog(kMoreDataFollowed);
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
        if (!s.InBlock && s.DataLength == 0) ctx.window.setEnabled(Control::Button_Send, false);
        s.InBlock = true;
        if (!multi) {
          // A block cut short by a new F0 is dropped: start over.
          s.DataCursor = 0;
          s.DataLength = 0;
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
      s.BlockIdleTicks = kBlockIdleReload;
    }
  }

  if (s.DataLength != s.Progress) {
    char line[32];
    std::snprintf(line, sizeof line, " > %ld ", static_cast<long>(s.DataLength));
    ctx.window.appendLog(line);
    s.Progress = s.DataLength;
    if (!endedHere) ctx.window.setProgress(s.DataLength, 0);
  }

  if (endedHere) ReportDumpEnd(ctx);
  if (!multi && s.TransferDone) NoteDataAfterBlock(ctx, bytes + afterBlock, count - afterBlock);
}

void ShowChunk(TransferContext& ctx, const uint8_t* bytes, int count) {
  const std::string hex = HexBytes(bytes, count, HexLayout::Padded, ClockAndSensing::Skip);
  if (!hex.empty()) ctx.window.appendLog(" >" + hex);
}

}  // namespace

void Button2Click(TransferContext& ctx) {
  if (RefusedWhileTestRuns(ctx)) return;
  if (!RequirePortOpen(ctx)) return;
  // Arming clears the buffer.
  if (!ConfirmDropUnsavedDump(ctx)) return;
  if (PortLostMeanwhile(ctx, "no dump armed.")) return;
  TransferState& s = ctx.state;
  s.InBlock = false;
  s.DataCursor = 0;
  s.DataLength = 0;
  s.Progress = 0;
  s.DumpArmed = true;
  s.TransferDone = false;
  s.DumpUnsaved = false;
  s.DataAfterBlockNoted = false;
  ctx.window.clearLog();
  ctx.window.setText(Control::Label4, kLabel4Blank);
  ctx.window.appendLog(" Run the Bulk Memory Dump function on your MIDI keyboard. ");
  ctx.window.beep();
  ctx.window.setCommandControlsEnabled(false);
  // A synthesizer without a dump button is asked for its dump: "Send test"
  // sends a typed request until the dump begins.
  ctx.window.setEnabled(Control::Button_Send, true);
  ctx.window.setText(Control::Button_Open, "STOP !");
}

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
    ctx.window.showError(kBufferOverloaded);
    ResetTransfer(ctx, ResetVariant::Overload);
    return;
  }

  if (s.DumpArmed) {
    CaptureChunk(ctx, bytes, count);
  } else {
    ShowChunk(ctx, bytes, count);
  }
}

}  // namespace telvano
