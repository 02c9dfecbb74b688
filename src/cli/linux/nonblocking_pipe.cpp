/*
 * Opens a pipe with both flags set atomically by pipe2.
 */
#include "cli/posix/nonblocking_pipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace telvano {

bool OpenNonBlockingPipe(int (&fds)[2]) { return pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0; }

}  // namespace telvano
