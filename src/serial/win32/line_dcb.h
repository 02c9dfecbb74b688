#pragma once

#include "serial/line_settings.h"
#include "serial/win32_calls.h"

namespace telvano {

// The port settings of an opening, every field not named here left zero:
// binary, DTR on while the port is open, no XON/XOFF and no DSR flow control,
// one stop bit, and the speed, format, RTS and CTS flow of `settings`.
DCB OpeningDcb(const LineSettings& settings);

// What a later change of the line alters in the port's current settings:
// the speed, RTS and CTS flow.
void ChangeLine(DCB& dcb, const LineSettings& settings);

}  // namespace telvano
