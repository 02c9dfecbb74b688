#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "transfer/transfer_context.h"

namespace telvano {

// What became of a test.
struct SendOutcome {
  enum class Result {
    Sent,      // what was asked for went out whole
    Refused,   // not started: a test runs, no port, a text that cannot go now
    NotTaken,  // the port did not take a message (busy), or the chord's Note Off
    PortLost,  // the port went away before it was all out
  };
  Result result = Result::Refused;
  bool sent() const { return result == Result::Sent; }
};

// "Send test": the text as one block, or, with no text, a C major chord on
// channel 1 held for about two seconds. A text of SysEx messages in hex (see
// sysex/typed_messages.h) goes out as those bytes; it is the one thing that
// may be sent while a capture waits for its dump, so that the user can arm it
// and then ask the synthesizer. A write given meanwhile starts when the test
// has ended.
SendOutcome SendTest(TransferContext& ctx, const std::string& text);

// The same test with what it sends given whole: SysEx messages as their bytes
// (F0 ... F7, checksums filled in already), or the test chord.
SendOutcome SendSysEx(TransferContext& ctx, const std::vector<uint8_t>& messages);
SendOutcome PlayTestChord(TransferContext& ctx);

}  // namespace telvano
