#pragma once

#include "transfer/transfer_context.h"

namespace telvano {

// The 100 ms tick (the window's Timer1): ends a multi-block dump after 20
// silent ticks and the settling time after an open after 3.
void TimerTick(TransferContext& ctx);

// Whether a tick could still change anything: one of the two countdowns runs.
// Without one the timer only wakes the program ten times a second, so the
// window stops it and starts it again when a countdown is loaded (the opening
// enables it, a multi-block chunk reloads the dump's countdown).
bool CountdownRunning(const TransferState& state);

}  // namespace telvano
