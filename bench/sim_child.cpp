#include "sim_child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>

#include "bench_support.h"

extern char** environ;

namespace bench {

SimChild::SimChild(const std::vector<std::string>& args) {
  int out[2];
  int in[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  if (pipe2(in, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  const std::string path = SimPath();
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", path.c_str());
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(in[0]);
  out_ = out[0];
  in_ = in[1];
  fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
  // Each line is stamped when the loop sees it, not when someone asks.
  notifier_ = std::make_unique<QSocketNotifier>(out_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readAvailable(); });
}

SimChild::~SimChild() {
  stop();
  notifier_.reset();
  if (out_ >= 0) close(out_);
  if (in_ >= 0) close(in_);
}

void SimChild::readAvailable() {
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) {
      // At its end the pipe stays readable: stop watching it.
      if (n == 0 && notifier_) notifier_->setEnabled(false);
      break;
    }
    const double at = Now();
    partial_.append(chunk, static_cast<std::size_t>(n));
    for (auto nl = partial_.find('\n'); nl != std::string::npos; nl = partial_.find('\n')) {
      lines_.push_back({partial_.substr(0, nl), at});
      partial_.erase(0, nl + 1);
    }
  }
}

void SimChild::pump() { readAvailable(); }

std::optional<SimChild::Line> SimChild::find(const std::string& prefix, std::size_t from) const {
  for (std::size_t i = from; i < lines_.size(); ++i)
    if (lines_[i].text.rfind(prefix, 0) == 0) return lines_[i];
  return std::nullopt;
}

std::optional<SimChild::Line> SimChild::waitFor(const std::string& prefix, double limitSeconds,
                                                std::size_t from) {
  ServeUntil(
      [&] {
        pump();
        return find(prefix, from).has_value();
      },
      limitSeconds);
  return find(prefix, from);
}

std::string SimChild::port(double limitSeconds) {
  const auto line = waitFor("port: ", limitSeconds);
  return line ? line->text.substr(6) : "";
}

void SimChild::keys(const std::string& text) {
  if (in_ < 0) return;
  [[maybe_unused]] const auto n = write(in_, text.data(), text.size());
}

int SimChild::stop() {
  if (pid_ <= 0) return -1;
  if (status_) return *status_;
  keys("q\n");
  int status = 0;
  for (int sig : {0, SIGTERM, SIGKILL}) {
    if (sig != 0) kill(pid_, sig);
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pump();
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return *status_;
      }
      usleep(10'000);
    }
  }
  return -1;
}

std::string Field(const std::string& line, const std::string& key) {
  const auto at = line.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const auto start = at + key.size() + 2;
  return line.substr(start, line.find(' ', start) - start);
}

double NumberField(const std::string& line, const std::string& key) {
  return std::atof(Field(line, key).c_str());
}

}  // namespace bench
