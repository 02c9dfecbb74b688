#include "commands/sysex_file_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/replace_file.h"
#include "transfer/dump_report.h"
#include "transfer/port_open_check.h"
#include "transfer/reset_transfer.h"
#include "transfer/test_transmission.h"

namespace {

constexpr const char* kDefaultExtension = "syx";

std::string Reason(int error) { return std::strerror(error); }

// A folder has its own error text; a device or a pipe has none.
std::string NotRegularReason(mode_t mode) {
  return S_ISDIR(mode) ? Reason(EISDIR) : std::string("Not a regular file");
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void RefuseFile(WindowOps& w, const std::string& path, const char* what, const std::string& why) {
  w.appendLog(" File " + path + " " + what + ": " + why + " ");
  w.beep();
}

// Opens a regular file for reading. Anything else (a folder, a device, a
// pipe) has no length to test against the limit and is refused. O_NONBLOCK
// keeps the open of a pipe from hanging; it changes nothing for a regular
// file. On failure returns -1 and says why in `why`.
int OpenRegularFile(const std::string& path, off_t& length, std::string& why) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = Reason(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    why = Reason(errno);
    close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    why = NotRegularReason(st.st_mode);
    close(fd);
    return -1;
  }
  length = st.st_size;
  return fd;
}

// Reads up to `length` bytes in large blocks. Stops early only at the end of
// the file (one that shrank since its length was taken). Returns the bytes
// read, or -1 with errno set.
long ReadInto(int fd, uint8_t* buffer, long length) {
  long total = 0;
  while (total < length) {
    ssize_t got = read(fd, buffer + total, static_cast<std::size_t>(length - total));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    total += got;
  }
  return total;
}

// Reads to the end of the file, but never more than `limit` bytes, for a
// file whose size says nothing (those of /proc report 0 and hold text).
// Returns false with errno set when a read fails.
bool ReadToEnd(int fd, std::vector<uint8_t>& bytes, std::size_t limit) {
  constexpr std::size_t kStep = 64 * 1024;
  while (bytes.size() < limit) {
    const std::size_t had = bytes.size();
    bytes.resize(std::min(limit, had + kStep));
    const ssize_t got = read(fd, bytes.data() + had, bytes.size() - had);
    const int error = errno;
    bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got == 0) return true;
    if (got < 0 && error != EINTR) {
      errno = error;
      return false;
    }
  }
  return true;
}

}  // namespace

void Bt_LoadClick(TransferContext& ctx) {
  TransferState& s = ctx.state;
  WindowOps& w = ctx.window;

  if (RefusedWhileTestRuns(ctx)) return;
  if (!RequirePortOpen(ctx)) return;
  w.clearLog();

  std::optional<std::string> chosen = w.chooseOpenFile(kSysExFileFilter, "");
  if (!chosen) return;
  const std::string& path = *chosen;

  // A refused file leaves the current data and every control as they were.
  off_t length = 0;
  std::string why;
  int fd = OpenRegularFile(path, length, why);
  if (fd < 0) {
    RefuseFile(w, path, "could not be opened", why);
    return;
  }
  // A size of 0 may be no size at all (the files of /proc): such a file is
  // read to its end first, one byte past the limit at most, so that the
  // tests below see its true length. The buffer is not touched yet.
  std::optional<std::vector<uint8_t>> unsized;
  int unsizedError = 0;
  if (length == 0) {
    unsized.emplace();
    if (!ReadToEnd(fd, *unsized, static_cast<std::size_t>(MaxDumpLength) + 1)) {
      unsizedError = errno;
    }
    length = static_cast<off_t>(unsized->size());
  }
  if (length == 0 && unsizedError == 0) {
    close(fd);
    RefuseFile(w, path, "could not be loaded", "the file is empty");
    return;
  }

  w.setText(Control::Label4, "File to send: " + path + " ");
  w.setCommandControlsEnabled(false);

  // The length is tested before anything reaches DataBuffer, so a file can
  // never run past its end.
  if (length > MaxDumpLength) {
    w.showError("       File too big !  (max 1.44 MB)  ");
    close(fd);
    ResetTransfer(ctx, ResetVariant::TooBig);
    return;
  }

  // From here on received bytes are thrown away, so none can mix with the
  // file's bytes in the buffer.
  s.DataLength = 0;
  s.SendMode = true;

  long got = -1;
  int readError = unsizedError;
  if (!unsized) {
    got = ReadInto(fd, s.DataBuffer.data(), static_cast<long>(length));
    readError = errno;
  } else if (unsizedError == 0) {
    std::copy(unsized->begin(), unsized->end(), s.DataBuffer.begin());
    got = static_cast<long>(unsized->size());
  }
  close(fd);
  if (got < 0) {
    // Half a file must not be sent to the synthesizer: report, and leave an
    // empty buffer with every command available, as after a save.
    w.appendLog(" File " + path + " could not be read: " + Reason(readError) + " ");
    w.beep();
    s.SendMode = false;
    ResetTransfer(ctx, ResetVariant::Save);
    return;
  }
  s.DataLength = static_cast<int32_t>(got);
  s.DumpUnsaved = false;  // a file's bytes have a copy: the file

  w.appendLog(" File " + path + " has been read. ( L: " + std::to_string(s.DataLength) +
              " ) ");
  LogSysexSummary(w, s.DataBuffer.data(), s.DataLength);
  s.DataCursor = 0;
  s.Progress = s.DataLength;  // what "Write to memory" still has to send
  w.beep();
  w.processPendingWork();

  w.setEnabled(Control::Bt_Load, true);
  w.setEnabled(Control::Bt_Store, true);
}

void Button1Click(TransferContext& ctx) {
  TransferState& s = ctx.state;
  WindowOps& w = ctx.window;

  if (RefusedWhileTestRuns(ctx)) return;
  if (s.DataLength == 0) {
    w.appendLog(" First perform function 'Memory Dump' ! ");
    w.beep();
    return;
  }

  // A cancel, a refused overwrite and a failed write all keep the dump: it
  // may be the only copy of the synthesizer's memory.
  std::optional<std::string> chosen = w.chooseSaveFile(kSysExFileFilter, kDefaultExtension);
  if (!chosen) return;
  const std::string& path = *chosen;

  // A device node, a pipe or a folder is never replaced by a regular file,
  // nor is a loop of links, which leads to no file at all.
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      RefuseFile(w, path, "could not be saved", NotRegularReason(st.st_mode));
      return;
    }
  } else if (errno == ELOOP) {
    RefuseFile(w, path, "could not be saved", Reason(ELOOP));
    return;
  }

  // fileExists() follows links; a link whose file is not there yet is still
  // a name in use, and the save would write where it points.
  if (w.fileExists(path) || IsSymbolicLink(path)) {
    w.beep();
    if (!w.askYesNo("This file already exists, overwrite?")) return;
  }

  const int error = ReplaceFileContents(
      path, std::span<const uint8_t>(s.DataBuffer.data(), static_cast<std::size_t>(s.DataLength)));
  if (error != 0) {
    w.appendLog(" File " + path + " could not be saved: " + Reason(error) + " ");
    w.beep();
    return;
  }

  w.appendLog(" File " + path + " has been saved. ");
  w.beep();
  w.processPendingWork();
  ResetTransfer(ctx, ResetVariant::Save);
}
