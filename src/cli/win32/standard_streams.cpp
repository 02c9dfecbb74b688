#include "cli/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "cli/wake_signal.h"
#include "files/win32/win32_errno.h"

namespace telvano {

namespace {

// One write of the whole data, on a thread of its own: a pipe on Windows
// cannot be waited on for room, so the caller waits for this thread's end, an
// interrupt, or a reader that stopped taking bytes.
struct OutputJob {
  HANDLE out = INVALID_HANDLE_VALUE;
  // A copy: a write that cannot be cancelled may outlive the call.
  std::vector<uint8_t> bytes;
  std::atomic<std::size_t> written{0};
  std::atomic<bool> stop{false};
  DWORD error = 0;
};

DWORD WINAPI WriteJob(void* argument) {
  // The job is shared with the caller, which may leave before the write
  // returns.
  std::shared_ptr<OutputJob> job = *static_cast<std::shared_ptr<OutputJob>*>(argument);
  delete static_cast<std::shared_ptr<OutputJob>*>(argument);
  while (job->written < job->bytes.size() && !job->stop) {
    const std::size_t left = job->bytes.size() - job->written;
    // Small pieces: the caller sees a slow reader's progress between them.
    const DWORD chunk = static_cast<DWORD>(left < 4096 ? left : 4096);
    DWORD n = 0;
    if (!WriteFile(job->out, job->bytes.data() + job->written, chunk, &n, nullptr)) {
      job->error = GetLastError();
      return 1;
    }
    job->written += n;
  }
  return 0;
}

int ErrnoOfWrite(DWORD error) {
  // The reader went away: as a closed pipe on Linux.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA) return EPIPE;
  return ErrnoFromWin32(error);
}

// Keeps the console's output code page for the program's life and puts it
// back at the end: the console outlives the program.
struct ConsoleCodePage {
  UINT previous = GetConsoleOutputCP();
  ~ConsoleCodePage() {
    if (previous != 0) SetConsoleOutputCP(previous);
  }
};

}  // namespace

void PrepareStandardStreams() {
  // The data on standard output and standard input stays bytes: no 0A turned
  // into 0D 0A, no 1A taken as the end.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  // The messages are UTF-8 (file names with any letters); a console shows
  // them as such only in its UTF-8 code page.
  static ConsoleCodePage codePage;
  SetConsoleOutputCP(CP_UTF8);
}

OutputWrite WriteToStandardOutput(const uint8_t* data, std::size_t length, std::intptr_t interruptFd) {
  if (length == 0) return OutputWrite::Written;
  std::fflush(stdout);
  auto job = std::make_shared<OutputJob>();
  job->out = GetStdHandle(STD_OUTPUT_HANDLE);
  job->bytes.assign(data, data + length);
  auto* argument = new std::shared_ptr<OutputJob>(job);
  const HANDLE thread = CreateThread(nullptr, 0, WriteJob, argument, 0, nullptr);
  if (thread == nullptr) {
    delete argument;
    errno = ErrnoFromWin32(GetLastError());
    return OutputWrite::Failed;
  }
  bool ended = false;
  bool interrupted = false;
  std::size_t seen = 0;
  while (!ended) {
    const HANDLE handles[2] = {thread, reinterpret_cast<HANDLE>(interruptFd)};
    const DWORD count = interruptFd == -1 ? 1 : 2;
    const DWORD timeout = interruptFd == -1 ? kStalledOutputMs : INFINITE;
    const DWORD result = WaitForMultipleObjects(count, handles, FALSE, timeout);
    if (result == WAIT_OBJECT_0) {
      ended = true;
    } else if (result == WAIT_TIMEOUT && job->written != seen) {
      seen = job->written;  // the reader took some: it may go on
    } else {
      interrupted = true;
      break;
    }
  }
  if (interrupted) {
    // The write is cancelled and waited for, as far as the system lets a
    // write be cancelled; one that cannot be ends with the process.
    job->stop = true;
    for (int attempt = 0; attempt < 50; ++attempt) {
      CancelSynchronousIo(thread);
      if (WaitForSingleObject(thread, 10) == WAIT_OBJECT_0) break;
    }
    CloseHandle(thread);
    return OutputWrite::Interrupted;
  }
  CloseHandle(thread);
  if (job->error != 0) {
    errno = ErrnoOfWrite(job->error);
    return OutputWrite::Failed;
  }
  return OutputWrite::Written;
}

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace telvano
