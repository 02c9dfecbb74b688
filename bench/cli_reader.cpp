/*
 * Runs the command line program as a child and measures its exit status, CPU time and peak memory.
 * A caller polls ended() or blocks in finish(), and both collect the child through reap(), which
 * fills in the results once and marks it reaped. Peak memory has to be sampled from /proc while
 * the child lives, so each poll reads it before trying to reap.
 */
#include "cli_reader.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace telvano {

namespace bench {

std::string CliPath() {
  // A variable that is set but empty counts as not set.
  if (const char* path = std::getenv("TELVANO_CLI"); path != nullptr && *path != '\0') return path;
#ifdef TELVANO_CLI_PATH
  return TELVANO_CLI_PATH;
#else
  return "";
#endif
}

CliReader::CliReader(const std::string& program, const std::vector<std::string>& options,
                     const std::filesystem::path& out, const std::filesystem::path& messages) {
  std::vector<std::string> args{program};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("-o");
  args.push_back(out.string());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must be complete before this loop and outlive
  // the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // No terminal of ours: standard input and output from /dev/null, messages
  // to their file.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawn(&pid_, program.c_str(), &files, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&files);
}

CliReader::~CliReader() { finish(0); }

bool CliReader::reap(bool wait) {
  // True means nothing is left to wait for, which includes a child that never started.
  if (pid_ <= 0 || reaped_) return true;
  int status = 0;
  rusage u{};
  // With WNOHANG, wait4 returns 0 while the child still runs, which gives false here.
  const pid_t got = wait4(pid_, &status, wait ? 0 : WNOHANG, &u);
  if (got != pid_) return false;
  reaped_ = true;
  // An exit code of 3 is stored as 3, an end by SIGKILL as -9.
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  cpu_.user = static_cast<double>(u.ru_utime.tv_sec) + u.ru_utime.tv_usec / 1e6;
  cpu_.system = static_cast<double>(u.ru_stime.tv_sec) + u.ru_stime.tv_usec / 1e6;
  cpu_.voluntarySwitches = u.ru_nvcsw;
  cpu_.involuntarySwitches = u.ru_nivcsw;
  return true;
}

void CliReader::readPeak() {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      // Skips the six characters of the label; atol passes over the blanks and stops before the
      // unit.
      peakRssKb_ = std::max(peakRssKb_, std::atol(line.c_str() + 6));
      return;
    }
  }
}

bool CliReader::ended() {
  if (reaped_) return true;
  readPeak();
  if (reap(false)) {
    endedByItself_ = true;
    return true;
  }
  return false;
}

void CliReader::finish(double seconds) {
  if (pid_ <= 0 || reaped_) return;
  const double until = Now() + seconds;
  while (Now() < until) {
    if (ended()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (ended()) return;
  kill(pid_, SIGINT);
  // Polls with reap() and not ended(), so a child that stops on the signal is not counted as ended
  // by itself.
  const double hard = Now() + 2;
  while (Now() < hard && !reap(false)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!reaped_) {
    kill(pid_, SIGKILL);
    reap(true);
  }
}

}  // namespace bench

}  // namespace telvano
