/*
 * Writes bytes as upper-case hexadecimal text and reads single hex digits back, with no state
 * between calls.
 */
#include "sysex/hex_bytes.h"

#include <cstdio>

#include "sysex/sysex_bytes.h"

namespace telvano {

std::string HexBytes(const uint8_t* bytes, int count, HexLayout layout, ClockAndSensing clock) {
  const char* format = layout == HexLayout::Padded ? " %02X " : " %02X";
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (clock == ClockAndSensing::Skip && IsClockOrSensing(bytes[i])) continue;
    // The longest piece, " 7F " in the padded layout, takes four characters and the closing zero.
    char piece[8];
    std::snprintf(piece, sizeof piece, format, bytes[i]);
    text += piece;
  }
  return text;
}

std::optional<int> HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

}  // namespace telvano
