#pragma once

#include <optional>
#include <string>

namespace telvano {

// What the progress display knows at a moment of a dump or a write.
struct ProgressFigures {
  long done = 0;   // bytes arrived, or handed to the port
  long total = 0;  // a write's whole; 0 for a dump
  int blocks = 0;  // complete blocks among `done`
  double elapsedSeconds = 0;
  long expected = 0;  // a dump's size when the instrument is known; 0: unknown
};

// "dump: 12000 bytes, 3 blocks, 3.1 kB/s"; a dump of a known size
// "dump: 2000 of 4104 bytes (48%), 0 blocks, 3.1 kB/s"; or for a write
// "write: 1280 of 3540 bytes (36%), 1 block, 3.1 kB/s, 1 s left". The rate
// and the time left appear once a quarter of a second has passed.
std::string FormatProgress(const ProgressFigures& figures);

// Decides when the progress is shown. On a terminal the line is redrawn in
// place (carriage return, erase to the end) at most ten times a second;
// elsewhere (a log file, a pipe) a plain line goes out at most once a second.
class ProgressMeter {
 public:
  explicit ProgressMeter(bool terminal) : terminal_(terminal) {}

  // The text to write to standard error now, if any.
  std::optional<std::string> update(const ProgressFigures& figures, double nowSeconds);
  // The transfer has ended: what wipes the bar on a terminal, if one is
  // drawn. The next update starts a new transfer's timing.
  std::optional<std::string> finish();
  // Before a message line: the bar is wiped so the message gets a clean
  // line; the next update draws it again.
  std::optional<std::string> clearForMessage();

  bool drawn() const { return drawn_; }

 private:
  bool terminal_;
  bool drawn_ = false;
  bool shownOnce_ = false;
  double lastShown_ = 0;
};

}  // namespace telvano
