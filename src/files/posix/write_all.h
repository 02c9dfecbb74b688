#pragma once

#include <cstdint>
#include <span>

namespace telvano {

// Writes every byte of `bytes` to `fd`, going on after a partial write or a
// signal (EINTR). 0, or the errno of the write that failed.
int WriteAll(int fd, std::span<const uint8_t> bytes);

}  // namespace telvano
