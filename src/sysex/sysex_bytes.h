#pragma once

#include <cstdint>

namespace telvano {

// The status bytes that frame SysEx and the real-time bytes a line may mix
// into it. Every reader of the format (capture, write, summary, checks) tells
// a block by these, so they stand here once.
inline constexpr uint8_t kSysExStart = 0xF0;
inline constexpr uint8_t kSysExEnd = 0xF7;
inline constexpr uint8_t kTimingClock = 0xF8;
inline constexpr uint8_t kActiveSensing = 0xFE;

// F8-FF may come between any two bytes, even inside a block, and belong to
// none of them.
constexpr bool IsRealTime(uint8_t b) { return b >= 0xF8; }

// The two real-time bytes that keep coming from an instrument left alone
// (its clock and its sensing, every 300 ms): they carry no dump data and
// would bury what does.
constexpr bool IsClockOrSensing(uint8_t b) { return b == kTimingClock || b == kActiveSensing; }

}  // namespace telvano
