/*
 * Runs the command-line program as a child with its input, output and error redirected, so that a
 * test can look at them from outside. The constructor forks and executes, wait() polls for the
 * end, and out() and err() read the files afresh at each call. `status_` stays negative until the
 * child has been reaped; signal() and the destructor check it, so a process id that the system may
 * have reused is not signalled.
 */
#include "cli/cli_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/sim_process.h"

namespace telvano {

namespace fs = std::filesystem;

std::string CliPath() {
  return (fs::path(sim_kit::sim_path()).parent_path() / "telvano-cli").string();
}

CliProcess::CliProcess(const std::vector<std::string>& args, const fs::path& folder,
                       Output output) {
  // The counter gives each run in this test process its own file names, so several runs can share
  // a folder.
  static std::atomic<int> runs{0};
  const int run = ++runs;
  outPath_ = folder / ("cli-out-" + std::to_string(run));
  errPath_ = folder / ("cli-err-" + std::to_string(run));
  const std::string path = CliPath();
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string config = (folder / "config").string();
  int pipeEnds[2] = {-1, -1};
  // Both ends close themselves on exec; the copy that dup2 puts on descriptor 1 does not inherit
  // that flag and stays open.
  if (output == Output::UnreadPipe && pipe2(pipeEnds, O_CLOEXEC) == 0) pipeRead_ = pipeEnds[0];
  pid_ = fork();
  if (pid_ == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = output == Output::UnreadPipe
                        ? pipeEnds[1]
                        : open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and stream buffers inherited from the test process.
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  // The read end stays open here, so a child that fills the pipe blocks instead of getting
  // SIGPIPE.
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
}

CliProcess::~CliProcess() {
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (pipeRead_ >= 0) close(pipeRead_);
}

int CliProcess::wait(std::chrono::milliseconds limit) {
  if (status_ >= 0) return status_;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Death by SIGINT, signal 2, gives 130.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // This call returns -1, but a later one returns 137.
  status_ = 128 + SIGKILL;
  return -1;
}

void CliProcess::signal(int sig) {
  if (pid_ > 0 && status_ < 0) kill(pid_, sig);
}

std::vector<uint8_t> CliProcess::out() const {
  std::ifstream in(outPath_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string CliProcess::err() const {
  std::ifstream in(errPath_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace telvano
