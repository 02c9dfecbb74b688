/*
 * Works out the figures and texts of a paced write: its block count, the weight of a pause on the
 * progress bar and the closing log lines. The functions share no state. WriteProgress takes one
 * weight from PauseProgressBytes for both done and total, so the two meet when all bytes and
 * pauses are through.
 */
#include "transfer/block_pause.h"

#include <algorithm>

#include "serial/converter.h"
#include "sysex/sysex_bytes.h"
#include "transfer/transfer_options.h"

namespace telvano {

int WritePauseMs(int pauseAfterBlockMs) {
  return std::clamp(pauseAfterBlockMs, 0, kMaxPauseAfterBlockMs);
}

int32_t CountBlocks(const uint8_t* data, int32_t length) {
  if (length <= 0) return 0;
  const auto ends = static_cast<int32_t>(std::count(data, data + length, kSysExEnd));
  // A tail without F7 counts as a block: F0 01 F7 02 holds one F7 and gives 2.
  return data[length - 1] == kSysExEnd ? ends : ends + 1;
}

long PauseProgressBytes(int pauseMs) {
  if (pauseMs <= 0) return 0;
  // Ten bits a byte on the line; rounded to the nearest byte.
  constexpr long kBitsPerByte = 10;
  // Adding half the divisor makes the integer division round: at MIDI's 31250 bits per second, 60
  // ms gives (1875000 + 5000) / 10000 = 188.
  const long bytes = (static_cast<long>(pauseMs) * kMidiSpeed + kBitsPerByte * 500) /
                     (kBitsPerByte * 1000);
  return std::max(bytes, 1L);
}

WriteProgressFigures WriteProgress(int32_t bytesHanded, int32_t bytesTotal, int32_t pausesDone,
                                   int32_t pausesTotal, int pauseMs) {
  const long perPause = PauseProgressBytes(pauseMs);
  return {bytesHanded + pausesDone * perPause, bytesTotal + pausesTotal * perPause};
}

std::string BlocksSentLine(int32_t blocks, int pauseMs) {
  // Appended piece by piece: GCC 12 warns (falsely, -Wrestrict) about
  // " " + std::string at -O3.
  std::string line = " ";
  line += std::to_string(blocks);
  line += blocks == 1 ? " block sent, " : " blocks sent, ";
  line += std::to_string(pauseMs);
  line += " ms pause after each ";
  return line;
}

std::string ChunkPaceLine(int chunkBytes, int delayMs) {
  std::string line = " Chunks of up to ";
  line += std::to_string(chunkBytes);
  line += chunkBytes == 1 ? " byte" : " bytes";
  if (delayMs > 0) {
    line += ", ";
    line += std::to_string(delayMs);
    line += " ms after each";
  }
  line += " ";
  return line;
}

}  // namespace telvano
