#pragma once

#include <cstddef>
#include <cstdint>

namespace telvano {

// The command line's standard streams, where they depend on the system.

// Before anything is read or written: on Windows, standard input and output
// carry bytes (no line ends changed) and the console shows the messages'
// UTF-8. Nothing to do on Linux.
void PrepareStandardStreams();

enum class OutputWrite { Written, Failed, Interrupted };

// Writes every byte to standard output, unless a signal comes first: then it
// stops, so that a reader that stopped reading cannot hold the run (and the
// port) open. `interruptFd` is set on a signal (see WaitForWake). After a signal has
// come already (pass -1), what was kept is still written, but a reader that
// takes nothing for kStalledOutputMs ends the write. Failed leaves the errno
// of the write.
OutputWrite WriteToStandardOutput(const uint8_t* data, std::size_t length, std::intptr_t interruptFd);
inline constexpr int kStalledOutputMs = 2000;

// Whether standard error is a terminal, where the progress line is redrawn
// in place.
bool StandardErrorIsTerminal();

}  // namespace telvano
