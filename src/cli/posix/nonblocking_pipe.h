#pragma once

namespace telvano {

// Opens a pipe whose two ends are non-blocking and closed on exec; false
// when the system gives none. The signal handler and the main loop's wake-up
// write a byte to one from any thread and must never block on a full pipe.
// Each POSIX system gives its own: the flags are set in the same call where
// the system has one (pipe2 on Linux), so no moment exists in which the ends
// could be inherited.
bool OpenNonBlockingPipe(int (&fds)[2]);

}  // namespace telvano
