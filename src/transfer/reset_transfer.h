#pragma once

#include "transfer/transfer_context.h"

namespace telvano {

enum class ResetVariant {
  Port,      // the open/close command, after each of its outcomes
  TooBig,    // a SysEx file that is too big to load
  Save,      // "SysEx file save", once its dialog has closed
  Overload,  // the capture buffer ran full
};

// Empties the buffer: no data, no block open, nothing counted, nothing
// unsaved.
void ClearBuffer(TransferState& s);

// The common reset of the data and the capture flags; the front end hears
// that the typed text and the status line are cleared and the commands are
// available again (with the port command, in the port variant). It never
// changes what the port command offers.
void ResetTransfer(TransferContext& ctx, ResetVariant variant);

}  // namespace telvano
