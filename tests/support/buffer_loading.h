#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "transfer/transfer_state.h"

namespace telvano {

// The one way tests put data into DataBuffer and read it back, so that every
// test starts from a state the tool itself can reach.

// As a finished dump leaves its bytes: held, DataLength counting them.
inline void HoldInBuffer(TransferState& s, const std::vector<uint8_t>& bytes) {
  if (bytes.size() > s.DataBuffer.size()) throw std::length_error("more bytes than DataBuffer holds");
  std::copy(bytes.begin(), bytes.end(), s.DataBuffer.begin());
  s.DataLength = static_cast<int32_t>(bytes.size());
}

// As "SysEx file open" leaves a file for "Write to memory": held, the cursor
// at the start, every byte still to send, and the write mode on.
inline void LoadIntoBuffer(TransferState& s, const std::vector<uint8_t>& bytes) {
  HoldInBuffer(s, bytes);
  s.DataCursor = 0;
  s.Progress = s.DataLength;
  s.SendMode = true;
}

// The DataLength bytes the buffer holds.
inline std::vector<uint8_t> BufferBytes(const TransferState& s) {
  return std::vector<uint8_t>(s.DataBuffer.begin(), s.DataBuffer.begin() + s.DataLength);
}

}  // namespace telvano
