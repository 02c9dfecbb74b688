#pragma once

#include "transfer/transfer_context.h"

// "Send test" (Button_Send): the text of Edit_Data as one block, or, with the
// field empty, a C major chord on channel 1 held for about two seconds.
void Button_SendClick(TransferContext& ctx);

// Something ends the test while its chord sounds (the port is closed, the
// tool exits): the chord's Note Off goes out first, so no note is left
// sounding. Does nothing when no chord sounds or the port is already gone.
void EndChordEarly(TransferContext& ctx);

// The commands that open a dialog or start other traffic would hold up the
// test's timed messages (a dialog left open delays the Note Off for as long
// as it stays open), so they are refused while a test runs: true, with a log
// line and a beep, when the command must not go on.
bool RefusedWhileTestRuns(TransferContext& ctx);

inline constexpr const char* kWaitForTest = " Wait until the test has ended. ";
// How long a test message waits for the one before it to leave the computer:
// a few milliseconds on a free line, up to a second while the converter
// holds the line (CTS).
inline constexpr int kBlockLeaveWaitTurns = 500;
inline constexpr int kBlockLeaveWaitTurnMs = 2;
// Begins the line of a test message that the port did not take (it was still
// busy with the one before): the bytes follow, as in a " < " line.
inline constexpr const char* kNotSentLead = " Not sent, the port was busy:";
