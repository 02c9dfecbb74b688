/*
 * Runs the simulator as a child process and turns its standard output into lines. The constructor
 * sets up the pipes and spawns the child. After that, read_available is the one place that reads
 * the output pipe, and next_line, line_starting and port hand out the stored lines in order
 * through the shared index taken_. wait_exit reaps the child and stores exit_status_, which
 * signal, stop and the destructor check so that a process id already reaped, and perhaps reused,
 * is never signalled.
 */
#include "support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace telvano {

namespace sim_kit {

int ms_left(Deadline d) {
  // The cast drops part milliseconds, so 0.9 ms left counts as 0. A past deadline also gives 0,
  // because poll would take a negative timeout as "wait for ever".
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(d - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::string sim_path() {
  if (const char* path = std::getenv("TELVANO_SYNTH_SIM")) return path;
  if (const char* dir = std::getenv("TELVANO_BUILD_DIR")) return std::string(dir) + "/synth-sim";
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::filesystem::path exe(std::string(self, n > 0 ? static_cast<std::size_t>(n) : 0));
  return (exe.parent_path().parent_path() / "synth-sim").string();
}

std::string field(const std::string& line, const std::string& key) {
  // The leading space keeps a key from matching the tail of a longer one: "id" is not found in "
  // grid=3". For the last field the second find gives npos, and substr then stops at the end of
  // the line.
  const auto at = line.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const auto start = at + key.size() + 2;
  return line.substr(start, line.find(' ', start) - start);
}

SimProcess::SimProcess(const std::vector<std::string>& args, bool keys) {
  // Keys or a "q" sent after it has ended must fail the write, not kill the
  // test program.
  ::signal(SIGPIPE, SIG_IGN);
  int out[2];
  int in[2] = {-1, -1};
  if (pipe2(out, O_CLOEXEC) != 0) return;
  if (keys && pipe2(in, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The dup2 copies lose the close-on-exec flag, so the child keeps its standard streams while the
  // pipes' original descriptors close at exec.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (keys)
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const std::string path = sim_path();
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a write end too, read would never report the end of the output.
  close(out[1]);
  out_ = out[0];
  // Non-blocking, so that read_available never waits; next_line polls.
  fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
  if (keys) {
    close(in[0]);
    keys_ = in[1];
  }
}

SimProcess::~SimProcess() {
  if (keys_ >= 0) close(keys_);
  if (pid_ > 0 && !exit_status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

bool SimProcess::read_available() {
  if (out_ < 0 || ended_) return false;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
      ended_ = true;
      return false;
    }
    if (n < 0) return true;
    const auto at = Clock::now();
    partial_.append(chunk, static_cast<std::size_t>(n));
    // A line cut between two reads waits in partial_: "ab\ncd" stores "ab" and keeps "cd" until
    // its newline comes.
    for (auto nl = partial_.find('\n'); nl != std::string::npos; nl = partial_.find('\n')) {
      lines_.push_back(partial_.substr(0, nl));
      timed_.push_back({lines_.back(), at});
      partial_.erase(0, nl + 1);
    }
  }
}

std::optional<std::string> SimProcess::next_line(Deadline until) {
  for (;;) {
    if (taken_ < lines_.size()) return lines_[taken_++];
    const bool open = read_available();
    // The last read may bring lines and the end of the output together, so new lines are handed
    // out before the end is reported.
    if (taken_ < lines_.size()) continue;
    if (!open) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, ms_left(until)) <= 0) return std::nullopt;
  }
}

std::optional<std::string> SimProcess::line_starting(const std::string& prefix, Deadline until) {
  while (auto line = next_line(until))
    if (line->starts_with(prefix)) return line;
  return std::nullopt;
}

std::string SimProcess::port(Deadline until) {
  const auto line = next_line(until);
  return line && line->starts_with("port: ") ? line->substr(6) : "";
}

void SimProcess::send_keys(const std::string& keys) {
  if (keys_ < 0) return;
  [[maybe_unused]] const auto n = write(keys_, keys.data(), keys.size());
}

void SimProcess::signal(int sig) {
  if (pid_ > 0 && !exit_status_) kill(pid_, sig);
}

int SimProcess::wait_exit(Deadline until) {
  if (pid_ <= 0) return -1;
  while (!exit_status_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (ms_left(until) == 0) return -1;
    usleep(10'000);
  }
  return *exit_status_;
}

int SimProcess::stop() {
  if (pid_ <= 0) return -1;
  if (exit_status_) return *exit_status_;
  send_keys("q\n");
  // Signal 0 stands for the first round, which sends nothing and just gives "q" its two seconds.
  for (int sig : {0, SIGTERM, SIGKILL}) {
    if (sig != 0) signal(sig);
    const int status = wait_exit(deadline_in(std::chrono::milliseconds(2000)));
    if (status >= 0) {
      read_available();  // its last report lines
      return status;
    }
  }
  return -1;
}

}  // namespace sim_kit

}  // namespace telvano
