#pragma once

#include <cstdint>

namespace telvano {

// Everything a serial line can be told, as the engine keeps it for one
// connection. set_line changes speed, RTS and CTS flow; the rest stays as
// open_port made it.
struct LineSettings {
  int32_t speed = 0;      // bits per second
  int32_t parity = 0;     // 0 none, 1 odd, 2 even; anything else counts as none
  uint8_t byte_size = 8;  // data bits, 5 to 8
  bool rts_on = true;
  bool dtr_on = true;
  bool cts_flow = false;  // send only while CTS is on
};

// A speed may come out slightly different from the one asked for (the UART's
// clock divides it); a MIDI or RS-232 receiver copes with a few per cent.
inline constexpr int32_t kSpeedTolerancePercent = 3;

// True when a port that runs at `actual` Bd still carries bytes sent at
// `asked` Bd.
inline bool SpeedWithinTolerance(int32_t actual, int32_t asked) {
  const int64_t diff = int64_t{actual} - asked;
  return (diff < 0 ? -diff : diff) * 100 <= int64_t{asked} * kSpeedTolerancePercent;
}

// The two modem inputs the engine can report.
struct ModemStatus {
  bool ring = false;     // ring indicator
  bool carrier = false;  // receive-line-signal (carrier) detect
};

// Modem-status events, by the values the engine's reports have always given
// them (a ring is 0x0100, a carrier change 0x0020), which handlers test.
inline constexpr uint32_t kEventRing = 0x0100;
inline constexpr uint32_t kEventRlsd = 0x0020;
inline constexpr uint32_t kModemEventMask = kEventRing | kEventRlsd;

enum class ApplyResult {
  Applied,       // everything, modem lines included
  NoModemLines,  // the line settings took, but the device has no RTS/DTR to set
  Refused,       // the device refused the speed or format
  SpeedRefused,  // the device cannot run at the speed asked for (a 16550 at 31250 Bd)
  SpeedRounded,  // the device took the speed but says it runs at another one
};

}  // namespace telvano
