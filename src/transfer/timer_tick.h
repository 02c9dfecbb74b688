#pragma once

#include "transfer/transfer_context.h"

namespace telvano {

// The 100 ms tick (the window's Timer1, the command line's console loop):
// ends a multi-block dump after 20 silent ticks and the settling time after
// an open after 3, and counts the check of a write.
void TimerTick(TransferContext& ctx);

// Whether a tick could still change anything: a countdown runs (the dump's,
// the settling time's, or the check's).
// Without one the timer only wakes the program ten times a second, so a
// front end stops it and starts it again when a countdown is loaded (the
// opening starts it, a multi-block chunk reloads the dump's countdown).
bool CountdownRunning(const TransferState& state);

}  // namespace telvano
