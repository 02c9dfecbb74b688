#pragma once

#include <string>

#include "sysex/typed_messages.h"
#include "transfer/transfer_context.h"

namespace telvano {

// The test transmission, once the checks have passed (see SendTest): the
// typed SysEx messages, else the text as one block, else (no text) a C major
// chord on channel 1 held for about two seconds. TestBusy holds meanwhile.
// True when it all went out: the messages or the text whole, or the chord's
// Note On and, unless something else ended the chord early (see
// EndChordEarly), its Note Off.
bool TransmitTest(TransferContext& ctx, const TypedMessages& typed, const std::string& text);

// Serves the UI thread until the block in flight has left the computer (its
// SendDone), the port has gone, or kBlockLeaveWaitTurns turns have passed.
void WaitForBlockToLeave(TransferContext& ctx);

// Something ends the test while its chord sounds (the port is closed, the
// tool exits): the chord's Note Off goes out first, so no note is left
// sounding. Does nothing when no chord sounds or the port is already gone.
// False when the port did not take the Note Off, or had not sent it when the
// wait for it ended: the notes may still sound.
bool EndChordEarly(TransferContext& ctx);

// The commands that open a dialog or start other traffic would hold up the
// test's timed messages (a dialog left open delays the Note Off for as long
// as it stays open), so they are refused while a test runs: true, with a log
// line and a beep, when the command must not go on.
bool RefusedWhileTestRuns(TransferContext& ctx);

inline constexpr const char* kWaitForTest = " Wait until the test has ended. ";
inline constexpr const char* kOnlyRequestWhileArmed =
    " While a dump is awaited, only a SysEx request (F0 ... F7 in hex) can be sent. ";
// How long a test message waits for the one before it to leave the computer:
// a few milliseconds on a free line, up to a second while the converter
// holds the line (CTS).
inline constexpr int kBlockLeaveWaitTurns = 500;
inline constexpr int kBlockLeaveWaitTurnMs = 2;
// Begins the line of a test message that the port did not take (it was still
// busy with the one before): the bytes follow, as in a " < " line.
inline constexpr const char* kNotSentLead = " Not sent, the port was busy:";

}  // namespace telvano
