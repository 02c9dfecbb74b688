/*
 * Stands in for the window on a terminal. appendLog sorts the log lines into monitor data, lines
 * to drop and messages; messages and errors are also kept in lines_, where logged() looks for
 * them. setProgress feeds the meter with figures taken partly from the shared TransferState, whose
 * buffer blocksUpTo scans for block ends. Enabling Timer1 starts the console loop's tick.
 */
#include "cli/console_window.h"

#include <thread>

#include "files/file_kind.h"
#include "sysex/sysex_bytes.h"

namespace telvano {

std::string TrimmedLine(const std::string& line) {
  const auto first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = line.find_last_not_of(' ');
  return line.substr(first, last - first + 1);
}

// Accepts a blank, an arrow, a blank, digits alone and a closing blank, so five characters are the
// least. " > 1200 " passes, while " > F0 43 " fails at the F. A hex line of one byte such as " >
// 40 " passes as well, so the caller must sort out monitor data first.
bool IsCountLine(const std::string& line) {
  if (line.size() < 5 || line[0] != ' ' || (line[1] != '>' && line[1] != '<') || line[2] != ' ' ||
      line.back() != ' ') {
    return false;
  }
  for (std::size_t i = 3; i + 1 < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  return true;
}

ConsoleWindow::ConsoleWindow(ConsoleLoop& loop, const TransferState& state, bool quiet,
                             bool terminal, std::FILE* messages, std::FILE* data)
    : loop_(loop), state_(state), quiet_(quiet), messages_(messages), data_(data),
      meter_(terminal) {}

void ConsoleWindow::write(std::FILE* to, const std::string& text) {
  std::fputs(text.c_str(), to);
  std::fflush(to);
}

void ConsoleWindow::message(const std::string& text) {
  if (auto wipe = meter_.clearForMessage()) write(messages_, *wipe);
  write(messages_, text + "\n");
}

// Finds only what appendLog and showError kept: monitor data, count lines and hidden hex lines are
// not among them.
bool ConsoleWindow::logged(const std::string& line) const {
  for (const std::string& had : lines_) {
    if (had == line) return true;
  }
  return false;
}

void ConsoleWindow::appendLog(const std::string& line) {
  // Incoming bytes in hex while nothing is captured: the monitor's data. (It
  // arms no capture, so no count line comes, and " > 40 " is the byte 40h.)
  if (monitor_ && line.starts_with(" >")) {
    write(data_, TrimmedLine(line) + "\n");
    return;
  }
  if (IsCountLine(line) || (!incomingShown_ && line.starts_with(" >"))) return;
  lines_.push_back(line);
  const std::string text = TrimmedLine(line);
  if (!text.empty()) message(text);
}

std::string ConsoleWindow::text(Control control) {
  // find() rather than [], so that asking for a text that was never set adds no entry.
  const auto it = texts_.find(control);
  return it == texts_.end() ? std::string() : it->second;
}

void ConsoleWindow::setEnabled(Control control, bool enabled) {
  if (control == Control::Timer1) loop_.setTicking(enabled);
}

// Counts the block ends among the first `done` bytes, going on from where the last call stopped:
// after 300, a call with 500 looks at bytes 300 to 499. A smaller figure than last time means
// other data, so the count starts again from 0.
int ConsoleWindow::blocksUpTo(long done) {
  if (done < countedUpTo_) {
    countedUpTo_ = 0;
    countedBlocks_ = 0;
  }
  // Held to the buffer's size, since `done` comes from the caller and may lie beyond the data.
  const long end = std::min<long>(done, static_cast<long>(state_.DataBuffer.size()));
  for (long i = countedUpTo_; i < end; ++i) {
    if (state_.DataBuffer[static_cast<std::size_t>(i)] == kSysExEnd) ++countedBlocks_;
  }
  countedUpTo_ = end;
  return countedBlocks_;
}

void ConsoleWindow::setProgress(long done, long total) {
  // Both at 0 ends the run, and the next report starts a new clock; 0 done with a total above 0 is
  // progress like any other.
  if (done == 0 && total == 0) {
    progressRunning_ = false;
    countedUpTo_ = 0;
    countedBlocks_ = 0;
    if (auto wipe = meter_.finish()) write(messages_, *wipe);
    return;
  }
  // A write's bar counts each pause after a block as bytes too, so that the
  // window's bar moves through it; the line counts the bytes alone, and its
  // blocks only among the data.
  if (total > 0 && state_.WriteTotal > 0) {
    done = state_.DataCursor;
    total = state_.WriteTotal;
  }
  const auto now = std::chrono::steady_clock::now();
  if (!progressRunning_) {
    progressRunning_ = true;
    progressStart_ = now;
  }
  if (quiet_) return;
  const double elapsed = std::chrono::duration<double>(now - progressStart_).count();
  const ProgressFigures figures{done, total, blocksUpTo(done), elapsed};
  if (auto text = meter_.update(figures, elapsed)) write(messages_, *text);
}

void ConsoleWindow::showError(const std::string& text) {
  // Kept as it came, without the "error: " put before it on the terminal, because logged()
  // compares the exact text.
  lines_.push_back(text);
  message("error: " + TrimmedLine(text));
}

bool ConsoleWindow::askYesNo(const std::string& text) {
  return answer_ ? answer_(text) : false;
}

bool ConsoleWindow::fileExists(const std::string& path) {
  int error = 0;
  // Whatever is found under the path counts as existing, whether or not it is a regular file.
  return KindOfFile(path, error) != FileKind::Missing;
}

void ConsoleWindow::pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace telvano
