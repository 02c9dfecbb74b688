// The only file that sees the kernel's termios definitions; see the header.
#include "serial/termios2_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace telvano {

bool SetAnySpeed(int fd, int32_t speed) {
  if (speed <= 0) return false;
  struct termios2 tio {};
  // Read first, so that the settings other than speed go back unchanged.
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  // Input speed has its own bits, IBSHIFT above the output ones. Both are cleared, since BOTHER on
  // top of an old code could give another speed's code.
  tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = static_cast<speed_t>(speed);
  tio.c_ospeed = static_cast<speed_t>(speed);
  return ioctl(fd, TCSETS2, &tio) == 0;
}

bool ReadOutputSpeed(int fd, int32_t& speed) {
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  speed = static_cast<int32_t>(tio.c_ospeed);
  return true;
}

}  // namespace telvano
