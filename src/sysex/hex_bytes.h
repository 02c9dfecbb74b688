#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace telvano {

// How the bytes stand apart in a line of hexadecimal.
enum class HexLayout {
  Tight,   // each byte " %02X": " 90 3C 7F"
  Padded,  // each byte " %02X ": " 90  3C  7F "
};

// Whether the clock and sensing bytes (see sysex_bytes.h) are shown.
enum class ClockAndSensing { Show, Skip };

// The bytes in upper-case hexadecimal, each with a blank before it, laid out
// as told. Empty when there is nothing to show.
std::string HexBytes(const uint8_t* bytes, int count, HexLayout layout = HexLayout::Tight,
                     ClockAndSensing clock = ClockAndSensing::Show);

// The value of one hex digit of either case; nothing for any other
// character. Every reader of typed hex reads its digits by this.
std::optional<int> HexDigitValue(char c);

}  // namespace telvano
