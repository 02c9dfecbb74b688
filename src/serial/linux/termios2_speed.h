#pragma once

#include <cstdint>

namespace telvano {

// Line speeds outside the classic Bxxx table (31250 Bd, the MIDI speed, above
// all), through the kernel's termios2 interface. glibc's cfsetospeed refuses
// them. Kept apart from <termios.h>: the kernel's own termios header defines
// the same names differently, so only termios2_speed.cpp includes it.

// Sets input and output speed to any value in bits per second. False when the
// device refuses.
bool SetAnySpeed(int fd, int32_t speed);

// The output speed the device reports now, in bits per second, whatever way
// it was set. False when it cannot be read.
bool ReadOutputSpeed(int fd, int32_t& speed);

}  // namespace telvano
