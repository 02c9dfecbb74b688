#pragma once

#include <cstdint>

#include "transfer/transfer_context.h"

namespace telvano {

// One received chunk (1 to kMaxReadBytes bytes, see serial_link.h): stored by
// an armed capture, shown in hexadecimal otherwise. Keeps no pointer to the
// bytes.
void HandleIncomingBytes(TransferContext& ctx, const uint8_t* bytes, int count);

inline constexpr const char* kBufferOverloaded = "       Buffer overloaded !  (max 1.44 MB)  ";

}  // namespace telvano
