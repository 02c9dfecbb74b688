#pragma once

#include <string>

#include "transfer/transfer_context.h"

namespace telvano {

// A captured dump that has not been saved may be the only copy of the
// synthesizer's memory. The commands that would drop it (Exit, closing the
// window, the port's close or open, a new "Memory dump") ask first. True when
// there is nothing to lose or the user answered Yes; No, Escape or closing
// the question keeps everything as it is.
bool ConfirmDropUnsavedDump(TransferContext& ctx);

std::string UnsavedDumpQuestion(int32_t dumpBytes);

}  // namespace telvano
