/*
 * Translates between errno values and OpenCause on POSIX systems, and fetches the system's text
 * for a code. The two mappings are not inverses. StillClosing becomes EBUSY, which reads back as
 * InUse, and NotResponding becomes EIO, which reads back as Other.
 */
#include "serial/open_cause.h"

#include <cerrno>
#include <cstring>

namespace telvano {

OpenCause OpenCauseOf(int error) {
  switch (error) {
    case 0: return OpenCause::None;
    case ENOENT:
    case ENODEV:
    case ENXIO:  // the node is there, the hardware behind it is not
      return OpenCause::NoSuchPort;
    case EACCES:
    case EPERM: return OpenCause::AccessDenied;
    case EBUSY: return OpenCause::InUse;
    case ENOTTY:
    case EISDIR: return OpenCause::NotSerialPort;
    case ENAMETOOLONG: return OpenCause::BadName;
    default: return OpenCause::Other;
  }
}

int SystemErrorOf(OpenCause cause) {
  switch (cause) {
    case OpenCause::NoSuchPort: return ENOENT;
    case OpenCause::BadName: return ENAMETOOLONG;
    case OpenCause::AccessDenied: return EACCES;
    case OpenCause::InUse:
    case OpenCause::StillClosing: return EBUSY;
    case OpenCause::NotSerialPort: return ENOTTY;
    case OpenCause::NotResponding: return EIO;
    // Causes with no errno listed here give 0, which OpenCauseOf sorts as None.
    default: return 0;
  }
}

std::string SystemErrorText(int error) { return std::strerror(error); }

}  // namespace telvano
