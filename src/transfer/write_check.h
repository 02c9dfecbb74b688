#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace telvano {

// The look at the data before "Write to memory" overwrites the synthesizer's
// memory with it. `data` is what the write will send (in single-block mode
// only the first block). Returns the Yes/No question that names every doubt
// (no F0 at the start, no F7 at all, blocks cut short, wrong checksums), or
// nothing when the data looks like sound SysEx.
std::optional<std::string> WriteDoubt(const uint8_t* data, std::size_t length);

}  // namespace telvano
