#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace telvano {

// A dump of whole blocks of the given sizes (F0 and F7 included), with data
// bytes that differ from block to block, so that a block lost or repeated
// shows in a comparison.
inline std::vector<uint8_t> DumpOfBlocks(std::initializer_list<int> sizes) {
  std::vector<uint8_t> out;
  int n = 0;
  for (int size : sizes) {
    out.push_back(0xF0);
    for (int i = 0; i < size - 2; ++i) out.push_back(static_cast<uint8_t>((n++ * 37 + i) & 0x7F));
    out.push_back(0xF7);
  }
  return out;
}

}  // namespace telvano
