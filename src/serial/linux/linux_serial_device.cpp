#include "serial/linux_serial_device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "serial/termios2_speed.h"

namespace telvano {

namespace {

speed_t StandardSpeed(int32_t speed) {
  switch (speed) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
  }
}

bool FormatFlags(const LineSettings& s, tcflag_t& flags) {
  switch (s.byte_size) {
    case 5: flags = CS5; break;
    case 6: flags = CS6; break;
    case 7: flags = CS7; break;
    case 8: flags = CS8; break;
    default: return false;
  }
  if (s.parity == 1) flags |= PARENB | PARODD;
  if (s.parity == 2) flags |= PARENB;
  return true;
}

// A pseudo-terminal, or a converter without handshake wiring, has no modem
// lines; that is not a failure of the line settings.
bool NoModemLines(int error) { return error == ENOTTY || error == EINVAL; }

// 1: set, 0: the device has no such line, -1: failed.
int SetModemLine(int fd, int line, bool on) {
  if (ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0) return 1;
  return NoModemLines(errno) ? 0 : -1;
}

}  // namespace

LinuxSerialDevice::~LinuxSerialDevice() { close(); }

bool LinuxSerialDevice::open(const char* path) {
  // Non-blocking: neither the open nor any read or write may wait on the line
  // (no carrier, CTS held off); the worker polls instead.
  error_ = 0;
  int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  // isatty only asks; a file that is no terminal is left exactly as it was.
  if (!isatty(fd)) {
    error_ = ENOTTY;
    ::close(fd);
    return false;
  }
  // Other programs that honour the convention (minicom, ModemManager, the
  // tool itself) keep away from a port held by flock; TIOCEXCL makes the
  // kernel refuse further opens by programs that do not.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Held by another program: the same answer the kernel gives for TIOCEXCL.
    error_ = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    return false;
  }
  ioctl(fd, TIOCEXCL);
  fd_ = fd;
  return true;
}

void LinuxSerialDevice::close() {
  if (fd_ < 0) return;
  // Unsent bytes would otherwise hold close() until they have gone out, for
  // up to 30 s on a serial port whose CTS is held off.
  tcflush(fd_, TCIOFLUSH);
  // The exclusive flag belongs to the tty, not to this descriptor: another
  // program that still has the tty open would keep it.
  ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
}

long LinuxSerialDevice::read(uint8_t* into, std::size_t max) {
  ssize_t n = ::read(fd_, into, max);
  if (n > 0) return n;
  // End of file on a tty means it was hung up.
  if (n == 0) return -1;
  return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
}

long LinuxSerialDevice::write(const uint8_t* from, std::size_t length) {
  ssize_t n = ::write(fd_, from, length);
  if (n >= 0) return n;
  return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
}

int LinuxSerialDevice::output_queue() {
  int queued = 0;
  if (ioctl(fd_, TIOCOUTQ, &queued) != 0) return -1;
  if (queued > 0) return queued;
  // The driver's queue is empty, but a UART may still be shifting out the
  // bytes of its FIFO. Where the driver can tell, wait for those as well.
  unsigned int lsr = 0;
  if (ioctl(fd_, TIOCSERGETLSR, &lsr) == 0 && !(lsr & TIOCSER_TEMT)) return 1;
  return 0;
}

bool LinuxSerialDevice::watch_modem_status(uint32_t mask) {
  if (mask == 0) return true;
  // Changes are followed by polling TIOCMGET, so that must work here.
  int lines = 0;
  if (ioctl(fd_, TIOCMGET, &lines) == 0) return true;
  error_ = errno;
  return false;
}

bool LinuxSerialDevice::set_byte_reads() {
  termios tio{};
  if (tcgetattr(fd_, &tio) != 0) {
    error_ = errno;
    return false;
  }
  // VTIME counts in tenths of a second and cannot express the 80 ms gap, and
  // a VMIN above 1 keeps poll() from reporting bytes that are already there.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  if (tcsetattr(fd_, TCSANOW, &tio) == 0) return true;
  error_ = errno;
  return false;
}

ApplyResult LinuxSerialDevice::apply(const LineSettings& s) {
  // A driver that quietly keeps other settings than the ones asked for gives
  // no errno; to the user that is an invalid setting all the same.
  error_ = EINVAL;
  const ApplyResult result = apply_settings(s);
  if (result != ApplyResult::Refused) error_ = 0;
  return result;
}

ApplyResult LinuxSerialDevice::apply_settings(const LineSettings& s) {
  tcflag_t format = 0;
  if (s.speed <= 0 || !FormatFlags(s, format)) return ApplyResult::Refused;
  termios tio{};
  if (tcgetattr(fd_, &tio) != 0) {
    error_ = errno;
    return ApplyResult::Refused;
  }

  // Raw bytes both ways: MIDI data uses all 256 values, so nothing may be
  // translated (CR/LF, 0x7F), stripped, marked, echoed or taken as a control
  // character (XON/XOFF, interrupt, end of file). VMIN/VTIME stay as
  // set_byte_reads made them.
  tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP |
                                        INLCR | IGNCR | ICRNL | IUCLC | IXON | IXOFF | IXANY |
                                        IMAXBEL);
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN |
                                        NOFLSH | TOSTOP);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  // CLOCAL: the converters give no carrier, which must not block or hang up
  // the port. HUPCL: DTR drops when the port is let go, as it is on only
  // while the port is open.
  tio.c_cflag |= format | CLOCAL | CREAD | HUPCL | (s.cts_flow ? CRTSCTS : 0);

  const speed_t standard = StandardSpeed(s.speed);
  if (standard != B0) cfsetspeed(&tio, standard);
  if (tcsetattr(fd_, TCSANOW, &tio) != 0) {
    error_ = errno;
    return ApplyResult::Refused;
  }
  if (standard == B0 && !SetAnySpeed(fd_, s.speed)) return ApplyResult::Refused;

  // tcsetattr succeeds when any part of the change took, so check what the
  // driver kept.
  termios now{};
  if (tcgetattr(fd_, &now) != 0) return ApplyResult::Refused;
  const tcflag_t checked = CSIZE | PARENB | PARODD | CRTSCTS;
  if ((now.c_cflag & checked) != (tio.c_cflag & checked)) return ApplyResult::Refused;
  int32_t actual = 0;
  if (!ReadOutputSpeed(fd_, actual) || !SpeedWithinTolerance(actual, s.speed)) {
    return ApplyResult::Refused;
  }

  // Set after the termios change: with CRTSCTS newly on, some drivers raise
  // RTS themselves.
  const int dtr = SetModemLine(fd_, TIOCM_DTR, s.dtr_on);
  const int rts = SetModemLine(fd_, TIOCM_RTS, s.rts_on);
  if (dtr < 0 || rts < 0) return ApplyResult::Refused;
  return (dtr == 0 || rts == 0) ? ApplyResult::NoModemLines : ApplyResult::Applied;
}

bool LinuxSerialDevice::modem_status(ModemStatus& status) {
  int lines = 0;
  if (ioctl(fd_, TIOCMGET, &lines) != 0) return false;
  status.ring = (lines & TIOCM_RI) != 0;
  status.carrier = (lines & TIOCM_CD) != 0;
  return true;
}

}  // namespace telvano
