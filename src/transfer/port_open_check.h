#pragma once

#include <string>

#include "transfer/transfer_context.h"

namespace telvano {

// The commands that talk to the synthesizer refuse to run while the port is
// closed: the log is cleared and says so, with a beep. True when the port is
// open and the command may go on.
bool RequirePortOpen(TransferContext& ctx);

inline constexpr const char* kOpenPortFirst = " Open port first ! ";

// A command that served the front end and goes on (after a question, a pause)
// may find that the port it checked is gone: the link was lost meanwhile,
// and its handling has already shown the closed state. True then, after a
// line that says so and what the command did not do, with a beep; the
// command must end without touching the transfer.
bool PortLostMeanwhile(TransferContext& ctx, const std::string& notDone);

inline constexpr const char* kPortLostMeanwhile = " The port was closed meanwhile: ";

}  // namespace telvano
