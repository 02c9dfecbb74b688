#pragma once

// build/synth-sim as a child process of a benchmark, started by the launcher
// the tests use: its report lines are read the moment the window's event loop
// sees them (so each carries the time it came), while the benchmark serves
// that loop; keys go to its stdin.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/sim_process.h"

class QSocketNotifier;

namespace telvano {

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

  bool started() const { return process_.started(); }

  // Reads whatever output is there, without waiting. The event loop does
  // this by itself whenever output comes.
  void pump();
  std::size_t lineCount() const { return process_.timed_lines().size(); }
  // The first line starting with `prefix`, at or after line `from`.
  std::optional<Line> find(const std::string& prefix, std::size_t from = 0) const;
  // Serves the event loop until such a line has come.
  std::optional<Line> waitFor(const std::string& prefix, double limitSeconds,
                              std::size_t from = 0);

  // The path of its pseudo-terminal, from "port: /dev/pts/N".
  std::string port(double limitSeconds = 10);

  void keys(const std::string& text) { process_.send_keys(text); }
  // Asks it to quit (q), then SIGTERM, then SIGKILL; returns its exit status.
  int stop();

 private:
  sim_kit::SimProcess process_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

// The value of " key=value" in a report line, or "" when absent.
inline std::string Field(const std::string& line, const std::string& key) {
  return sim_kit::field(line, key);
}
double NumberField(const std::string& line, const std::string& key);

}  // namespace bench

}  // namespace telvano
