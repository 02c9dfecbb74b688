#pragma once

// Runs build/synth-sim for a test and plays the tool's part on its port.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace synth_sim::testing {

using Bytes = std::vector<std::uint8_t>;
using Deadline = std::chrono::steady_clock::time_point;

// Generous: these waits only end early, on success; a slow machine must not
// fail them.
inline Deadline deadline_in(std::chrono::milliseconds ms = std::chrono::milliseconds(15000)) {
  return std::chrono::steady_clock::now() + ms;
}

inline int ms_left(Deadline d) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(d - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

inline std::string sim_path() {
  if (const char* dir = std::getenv("TELVANO_BUILD_DIR")) return std::string(dir) + "/synth-sim";
  // Run by hand: the tests live in build/tests/.
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
  for (int up = 0; up < 2; ++up) path = path.substr(0, path.rfind('/'));
  return path + "/synth-sim";
}

// The value of " key=value" in a report line, or "" when absent.
inline std::string field(const std::string& line, const std::string& key) {
  const auto at = line.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const auto start = at + key.size() + 2;
  return line.substr(start, line.find(' ', start) - start);
}

class SimProcess {
 public:
  // keys: give the simulator a pipe as stdin (see send_keys) instead of
  // /dev/null.
  explicit SimProcess(const std::vector<std::string>& args, bool keys = false) {
    int out[2];
    int in[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0 || (keys && pipe2(in, O_CLOEXEC) != 0)) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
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
    close(out[1]);
    out_ = out[0];
    if (keys) {
      close(in[0]);
      keys_ = in[1];
    }
  }

  ~SimProcess() {
    if (keys_ >= 0) close(keys_);
    if (pid_ > 0 && !exit_status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  bool started() const { return pid_ > 0; }

  // The next line of output, or nullopt at the deadline or the end.
  std::optional<std::string> next_line(Deadline until = deadline_in()) {
    for (;;) {
      if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        lines_.push_back(line);
        return line;
      }
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, ms_left(until)) <= 0) return std::nullopt;
      char chunk[512];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Skips lines up to the first that starts with `prefix`.
  std::optional<std::string> line_starting(const std::string& prefix, Deadline until = deadline_in()) {
    while (auto line = next_line(until))
      if (line->starts_with(prefix)) return line;
    return std::nullopt;
  }

  // The path from the first line, "port: /dev/pts/N".
  std::string port() {
    const auto line = next_line();
    return line && line->starts_with("port: ") ? line->substr(6) : "";
  }

  void send_keys(const std::string& keys) { [[maybe_unused]] auto n = write(keys_, keys.data(), keys.size()); }
  void signal(int sig) { kill(pid_, sig); }

  // The exit status, or -1 if it is still running at the deadline.
  int wait_exit(Deadline until = deadline_in()) {
    while (!exit_status_) {
      int status = 0;
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (ms_left(until) == 0) return -1;
      usleep(10'000);
    }
    return *exit_status_;
  }

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int keys_ = -1;
  std::string buffer_;
  std::vector<std::string> lines_;
  std::optional<int> exit_status_;
};

// The port as the tool holds it: raw, non-blocking, locked and exclusive.
class ToolSide {
 public:
  explicit ToolSide(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    tcsetattr(fd_, TCSANOW, &t);
    locked_ = flock(fd_, LOCK_EX | LOCK_NB) == 0 && ioctl(fd_, TIOCEXCL) == 0;
  }
  ~ToolSide() { close_port(); }

  bool ok() const { return fd_ >= 0 && locked_; }

  // Reads until `count` bytes have come or the deadline passes.
  Bytes read_bytes(std::size_t count, Deadline until = deadline_in()) {
    Bytes got;
    while (got.size() < count && ms_left(until) > 0) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, ms_left(until)) <= 0) break;
      std::uint8_t chunk[4096];
      const ssize_t n = read(fd_, chunk, std::min(sizeof chunk, count - got.size()));
      if (n > 0) {
        got.insert(got.end(), chunk, chunk + n);
      } else if (n == 0 || errno != EAGAIN) {
        break;  // the simulator is gone
      }
    }
    return got;
  }

  bool write_bytes(const Bytes& bytes) {
    return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  void close_port(bool clear_exclusive = false) {
    if (fd_ < 0) return;
    if (clear_exclusive) ioctl(fd_, TIOCNXCL);
    close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

}  // namespace synth_sim::testing
