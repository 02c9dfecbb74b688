#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace telvano {

// Writes every byte of `bytes` to `handle`, in pieces WriteFile takes (its
// count is 32 bits). 0, or the errno that stands for the failed write's error.
int WriteAll(HANDLE handle, std::span<const uint8_t> bytes);

}  // namespace telvano
