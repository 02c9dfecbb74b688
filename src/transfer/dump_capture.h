#pragma once

#include <cstdint>

#include "transfer/transfer_context.h"

namespace telvano {

// One received chunk (1 to kMaxReadBytes bytes, see serial_link.h): stored by
// an armed capture, shown in hexadecimal otherwise. Keeps no pointer to the
// bytes.
void HandleIncomingBytes(TransferContext& ctx, const uint8_t* bytes, int count);

// The quiet, in 100 ms ticks, that ends a multi-block dump once its
// expected blocks have come: the next tick but one, 100 to 200 ms after the
// last byte.
inline constexpr int32_t kQuietAfterExpectedTicks = 2;

inline constexpr const char* kBufferOverloaded = "       Buffer overloaded !  (max 1.44 MB)  ";

}  // namespace telvano
