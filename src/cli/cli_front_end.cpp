/*
 * Turns the core's events into terminal output. Log lines and errors go through message(), which
 * wipes the drawn progress first, so that text and progress do not share a line; in monitor mode
 * the incoming bytes go to the data stream instead. Progress reports drive the meter and also keep
 * the start and last-change times, which are needed even when nothing is drawn.
 */
#include "cli/cli_front_end.h"

#include <thread>

namespace telvano {

std::string TrimmedLine(const std::string& line) {
  const auto first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = line.find_last_not_of(' ');
  return line.substr(first, last - first + 1);
}

CliFrontEnd::CliFrontEnd(ConsoleLoop& loop, bool quiet, bool terminal, std::FILE* messages,
                         std::FILE* data)
    : loop_(loop), quiet_(quiet), messages_(messages), data_(data), meter_(terminal) {}

void CliFrontEnd::write(std::FILE* to, const std::string& text) {
  std::fputs(text.c_str(), to);
  // Flushed at each write: a progress text may end without a line break, and a reader on a pipe
  // would otherwise wait for a full buffer.
  std::fflush(to);
}

void CliFrontEnd::message(const std::string& text) {
  if (auto wipe = meter_.clearForMessage()) write(messages_, *wipe);
  write(messages_, text + "\n");
}

void CliFrontEnd::logLine(LogKind kind, const std::string& line) {
  switch (kind) {
    case LogKind::Count:
      // The progress line shows the counts.
      return;
    case LogKind::Incoming:
      // Tested before incomingShown_, so monitor mode prints the bytes even when their display is
      // switched off.
      if (monitor_) {
        write(data_, TrimmedLine(line) + "\n");
        return;
      }
      if (!incomingShown_) return;
      break;
    case LogKind::Message: break;
  }
  const std::string text = TrimmedLine(line);
  if (!text.empty()) message(text);
}

void CliFrontEnd::errorShown(const std::string& text) { message("error: " + TrimmedLine(text)); }

void CliFrontEnd::progressChanged(const TransferProgress& progress) {
  const auto now = std::chrono::steady_clock::now();
  // A report that repeats the same bytes and activity leaves the time alone, so lastProgress()
  // tells how long a transfer has stood still. This comes before the quiet return, so it holds
  // under -q too.
  if (progress.bytes != progress_.bytes || progress.activity != progress_.activity) {
    lastProgress_ = now;
  }
  progress_ = progress;
  if (progress.activity == Activity::None) {
    progressRunning_ = false;
    if (auto wipe = meter_.finish()) write(messages_, *wipe);
    return;
  }
  if (!progressRunning_) {
    progressRunning_ = true;
    progressStart_ = now;
  }
  if (quiet_) return;
  const double elapsed = std::chrono::duration<double>(now - progressStart_).count();
  ProgressFigures figures{progress.bytes, progress.totalBytes, progress.blocks, elapsed};
  if (progress.activity == Activity::Dump) figures.expected = expectedDumpBytes_;
  if (auto text = meter_.update(figures, elapsed)) write(messages_, *text);
}

void CliFrontEnd::pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace telvano
