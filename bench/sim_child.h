#pragma once

// build/synth-sim as a child process of a benchmark: its report lines are
// collected with the time they arrived, while the benchmark serves the
// window's event loop; keys go to its stdin.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;

namespace bench {

class SimChild {
 public:
  struct Line {
    std::string text;
    double at = 0;  // Now() when it was read
  };

  explicit SimChild(const std::vector<std::string>& args);
  ~SimChild();
  SimChild(const SimChild&) = delete;
  SimChild& operator=(const SimChild&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads whatever output is there, without waiting. The event loop does
  // this by itself whenever output comes.
  void pump();
  const std::vector<Line>& lines() const { return lines_; }
  // The first line starting with `prefix`, at or after line `from`.
  std::optional<Line> find(const std::string& prefix, std::size_t from = 0) const;
  // Serves the event loop until such a line has come.
  std::optional<Line> waitFor(const std::string& prefix, double limitSeconds,
                              std::size_t from = 0);

  // The path of its pseudo-terminal, from "port: /dev/pts/N".
  std::string port(double limitSeconds = 10);

  void keys(const std::string& text);
  // Asks it to quit (q), then SIGTERM, then SIGKILL; returns its exit status.
  int stop();

 private:
  void readAvailable();

  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
  std::string partial_;
  std::vector<Line> lines_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::optional<int> status_;
};

// The value of " key=value" in a report line, or "" when absent.
std::string Field(const std::string& line, const std::string& key);
double NumberField(const std::string& line, const std::string& key);

}  // namespace bench
