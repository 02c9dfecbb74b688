#pragma once

#include <cstddef>
#include <cstdint>

namespace telvano {

enum class OutputWrite { Written, Failed, Interrupted };

// Writes every byte to `fd` (standard output), unless a signal comes first:
// then it stops, so that a reader that stopped reading cannot hold the run
// (and the port) open. `interruptFd` becomes readable on a signal. Failed
// leaves the errno of the write.
OutputWrite WriteUnlessInterrupted(int fd, const uint8_t* data, std::size_t length,
                                   int interruptFd);

}  // namespace telvano
