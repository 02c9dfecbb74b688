#pragma once

// build/synth-sim as a child process, for the tests and the benchmarks alike:
// its report lines are collected with the time they were read, keys go to its
// stdin, and it is stopped and reaped at the end.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace telvano {

namespace sim_kit {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

// Generous: these waits only end early, on success; a slow machine must not
// fail them.
inline Deadline deadline_in(std::chrono::milliseconds ms = std::chrono::milliseconds(15000)) {
  return Clock::now() + ms;
}
int ms_left(Deadline d);

// The simulator's path: $TELVANO_SYNTH_SIM, else $TELVANO_BUILD_DIR/synth-sim,
// else synth-sim in the build folder two levels above this program (tests and
// benchmarks live in build/<folder>/).
std::string sim_path();

// The value of " key=value" in a report line, or "" when absent.
std::string field(const std::string& line, const std::string& key);

class SimProcess {
 public:
  struct Line {
    std::string text;
    Clock::time_point at;  // when it was read from the pipe
  };

  // keys: give the simulator a pipe as stdin (see send_keys) instead of
  // /dev/null, which it must take as "no keys", not as the end.
  explicit SimProcess(const std::vector<std::string>& args, bool keys = false);
  // Kills it if it is still running.
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  bool started() const { return pid_ > 0; }

  // The read end of its output, for an event loop to watch; reading stays
  // with read_available().
  int output_fd() const { return out_; }
  // Takes whatever output is there, without waiting. False once the output
  // has ended.
  bool read_available();

  // The next line not yet taken by next_line, waiting for it until the
  // deadline; nullopt at the deadline or the end of the output.
  std::optional<std::string> next_line(Deadline until = deadline_in());
  // Takes lines up to the first that starts with `prefix`.
  std::optional<std::string> line_starting(const std::string& prefix, Deadline until = deadline_in());
  // The path from its first line, "port: /dev/pts/N"; "" when that is not it.
  std::string port(Deadline until = deadline_in());

  // Every line read so far, taken or not.
  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<Line>& timed_lines() const { return timed_; }

  void send_keys(const std::string& keys);
  void signal(int sig);

  // The exit status (128 + signal when killed), or -1 if it is still running
  // at the deadline.
  int wait_exit(Deadline until = deadline_in());
  // Asks it to quit ("q" on stdin, when it has one), then SIGTERM, then
  // SIGKILL, each given a while; returns its exit status.
  int stop();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int keys_ = -1;
  bool ended_ = false;
  std::string partial_;
  std::vector<std::string> lines_;
  std::vector<Line> timed_;
  std::size_t taken_ = 0;
  std::optional<int> exit_status_;
};

}  // namespace sim_kit

}  // namespace telvano
