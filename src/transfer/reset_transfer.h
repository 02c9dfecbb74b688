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

// The common reset of the data, the capture flags and the controls. It never
// changes the caption of Button_Open.
void ResetTransfer(TransferContext& ctx, ResetVariant variant);

// The 49 blanks that Label4 holds when it names no file.
inline constexpr const char* kLabel4Blank =
    "                                                 ";

}  // namespace telvano
