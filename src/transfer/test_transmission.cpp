#include "transfer/test_transmission.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "sysex/hex_bytes.h"
#include "sysex/typed_messages.h"
#include "transfer/memory_write.h"
#include "transfer/port_open_check.h"

namespace telvano {

namespace {

constexpr std::size_t kMaxTextBytes = 250;

// Edit_Data's text arrives as UTF-8. Each character becomes one byte:
// Latin-1 where it has one, '?' for anything beyond it or malformed.
std::vector<uint8_t> TextToBytes(const std::string& utf8) {
  std::vector<uint8_t> out;
  std::size_t i = 0;
  while (i < utf8.size() && out.size() < kMaxTextBytes) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    const std::size_t len = lead < 0x80 ? 1
                          : (lead & 0xE0) == 0xC0 ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4 : 0;
    bool ok = len != 0 && i + len <= utf8.size();
    uint32_t cp = len == 1 ? lead : lead & (0x7Fu >> len);
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto cont = static_cast<uint8_t>(utf8[i + k]);
      ok = (cont & 0xC0) == 0x80;
      cp = (cp << 6) | (cont & 0x3Fu);
    }
    if (!ok) {
      out.push_back('?');
      ++i;
      continue;
    }
    out.push_back(cp <= 0xFF ? static_cast<uint8_t>(cp) : '?');
    i += len;
  }
  return out;
}

std::string HexLine(const uint8_t* bytes, int count, const char* lead = " <") {
  std::string line = lead + HexBytes(bytes, count);
  // The seven-byte messages' lines end with a blank, the short ones' do not.
  if (count == 7) line += ' ';
  return line;
}

// True when the engine took the block. One offered while the previous one is
// still being written would be dropped by the engine; it is left out here
// just the same, and nothing is marked as in flight that the engine never
// took.
bool Offer(TransferContext& ctx, const uint8_t* bytes, int count) {
  if (ctx.state.BlockInFlight) return false;
  if (!ctx.link.send_block(bytes, count)) return false;
  ctx.state.BlockInFlight = true;
  return true;
}

}  // namespace

// Serves the front end until the block in flight has left the computer (its
// SendDone), the port has gone, or the limit has passed. A block offered
// meanwhile would be dropped, and one still queued when the port closes is
// thrown away with the port's buffers. Turns are counted rather than clocked:
// each sleeps at least a turn, so the limit is never cut short.
void WaitForBlockToLeave(TransferContext& ctx) {
  for (int turn = 0; ctx.state.BlockInFlight && ctx.state.PortOpen && turn < kBlockLeaveWaitTurns;
       ++turn) {
    ctx.loop.pause(kBlockLeaveWaitTurnMs);
    ctx.loop.processPendingWork();
  }
}

namespace {

void PauseAndServe(TransferContext& ctx, int milliseconds) {
  ctx.loop.pause(milliseconds);
  ctx.loop.processPendingWork();
}

// Middle C, E and G, velocity 127, the second and third by running status.
constexpr uint8_t kNotesOn[] = {0x90, 0x3C, 0x7F, 0x40, 0x7F, 0x43, 0x7F};
constexpr uint8_t kNotesOff[] = {0x80, 0x3C, 0x50, 0x40, 0x50, 0x43, 0x50};

// The pauses serve the front end, and what it runs may end the chord: a close
// or an exit sends the Note Off itself, a lost port ends the test at once.
bool ChordGoesOn(const TransferState& s) { return s.ChordSounding && s.PortOpen; }

// Offers one message once the previous one has left, and logs it as sent
// only when the engine took it. `taken` runs at once when it was, before the
// front end is served: what it runs then may depend on it.
bool SendMessage(TransferContext& ctx, const uint8_t* bytes, int count,
                 const std::function<void()>& taken = {}) {
  WaitForBlockToLeave(ctx);
  if (!ctx.state.PortOpen) return false;
  const bool sent = Offer(ctx, bytes, count);
  if (sent && taken) taken();
  ctx.loop.processPendingWork();
  ctx.log(sent ? HexLine(bytes, count) : HexLine(bytes, count, kNotSentLead));
  return sent;
}

// True once the Note On went out and the Note Off after it: a Note Off the
// port did not take leaves the notes sounding. When something else ended the
// chord early, that is for whoever ended it to say (EndChordEarly).
bool SendChord(TransferContext& ctx) {
  static const uint8_t kStop[] = {0xFC};
  static const uint8_t kProgram[] = {0xC0, 0x00};

  SendMessage(ctx, kStop, 1);
  PauseAndServe(ctx, 100);
  if (!ctx.state.PortOpen) return false;
  SendMessage(ctx, kProgram, 2);
  PauseAndServe(ctx, 100);
  if (!ctx.state.PortOpen) return false;
  // Sounding from the moment the engine has the Note On: a close served
  // right after must send the Note Off.
  if (!SendMessage(ctx, kNotesOn, 7, [&ctx] { ctx.state.ChordSounding = true; })) return false;
  ctx.loop.processPendingWork();
  for (int i = 0; i < 20 && ChordGoesOn(ctx.state); ++i) PauseAndServe(ctx, 100);
  if (!ChordGoesOn(ctx.state)) return true;
  ctx.state.ChordSounding = false;
  const bool noteOffTaken = SendMessage(ctx, kNotesOff, 7);
  ctx.loop.processPendingWork();
  ctx.loop.pause(10);
  return noteOffTaken;
}

// Typed SysEx messages, in blocks of at most a write chunk, each offered once
// the one before has left. The echo shows what went out, filled-in checksums
// included, once the engine has taken it all. True then.
bool SendTypedSysEx(TransferContext& ctx, const std::vector<uint8_t>& bytes) {
  const int total = static_cast<int>(bytes.size());
  for (int at = 0; at < total; at += kWriteChunkSize) {
    WaitForBlockToLeave(ctx);
    if (PortLostMeanwhile(ctx, "nothing sent.")) return false;
    const int count = std::min(kWriteChunkSize, total - at);
    if (!Offer(ctx, bytes.data() + at, count)) {
      ctx.log(HexLine(bytes.data(), total, kNotSentLead));
      return false;
    }
  }
  PauseAndServe(ctx, 100);
  ctx.log(" <" + HexBytes(bytes.data(), total));
  return true;
}

}  // namespace

bool TransmitTest(TransferContext& ctx, const TypedMessages& typed, const std::string& text) {
  TransferState& s = ctx.state;
  s.TestBusy = true;
  bool sent = false;
  if (typed.kind == TypedMessages::Kind::SysEx) {
    sent = SendTypedSysEx(ctx, typed.bytes);
  } else if (!text.empty()) {
    const std::vector<uint8_t> bytes = TextToBytes(text);
    WaitForBlockToLeave(ctx);
    if (!PortLostMeanwhile(ctx, "nothing sent.")) {
      sent = Offer(ctx, bytes.data(), static_cast<int>(bytes.size()));
      PauseAndServe(ctx, 100);
      ctx.log(sent ? " < " + text : std::string(kNotSentLead) + " " + text);
    }
  } else {
    ctx.loop.processPendingWork();
    sent = SendChord(ctx);
  }
  s.TestBusy = false;
  s.ChordSounding = false;
  return sent;
}

bool EndChordEarly(TransferContext& ctx) {
  TransferState& s = ctx.state;
  if (!s.ChordSounding) return true;
  s.ChordSounding = false;
  if (!s.PortOpen) return true;
  // The engine drops a block offered while the Note On is still being
  // written; its SendDone comes within milliseconds.
  WaitForBlockToLeave(ctx);
  if (!s.PortOpen) return true;  // lost meanwhile: no line to send it on
  if (!Offer(ctx, kNotesOff, 7)) {
    ctx.log(HexLine(kNotesOff, 7, kNotSentLead));
    return false;
  }
  ctx.log(HexLine(kNotesOff, 7));
  // The caller closes the port next, which throws away what the port has not
  // sent yet: the Note Off must have left the computer first.
  WaitForBlockToLeave(ctx);
  return !(s.PortOpen && s.BlockInFlight);
}

bool RefusedWhileTestRuns(TransferContext& ctx) {
  if (!ctx.state.TestBusy) return false;
  ctx.log(kWaitForTest);
  ctx.events.alert();
  return true;
}

}  // namespace telvano
