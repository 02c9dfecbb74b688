/*
 * Runs cat as a child process on the port and reports the CPU time it used. The constructor spawns
 * a shell that prepares the terminal and then turns into cat, bytes() looks at the output file's
 * size, and stop() ends the child and collects its resource usage. The destructor also goes
 * through stop(), so the child is reaped even if nobody asked for the figures.
 */
#include "cat_reader.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <vector>

extern char** environ;

namespace telvano {

namespace bench {

CatReader::CatReader(const std::string& port, const std::filesystem::path& out) : out_(out) {
  // One opening of the port for both: the simulator sees a single peer.
  const std::string script = "exec <\"$1\" || exit 1; stty raw -echo || exit 1; exec cat >\"$2\"";
  std::vector<std::string> args{"/bin/sh", "-c", script, "sh", port, out.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start cat\n");
    pid_ = -1;
  }
}

CatReader::~CatReader() { stop(); }

std::uintmax_t CatReader::bytes() const {
  std::error_code ec;
  const auto size = std::filesystem::file_size(out_, ec);
  return ec ? 0 : size;
}

CpuUse CatReader::stop() {
  // A second call, such as the destructor's, gets the stored figures and signals nothing.
  if (pid_ <= 0 || stopped_) return used_;
  stopped_ = true;
  kill(pid_, SIGTERM);
  int status = 0;
  rusage u{};
  if (wait4(pid_, &status, 0, &u) == pid_) {
    used_.user = static_cast<double>(u.ru_utime.tv_sec) + u.ru_utime.tv_usec / 1e6;
    used_.system = static_cast<double>(u.ru_stime.tv_sec) + u.ru_stime.tv_usec / 1e6;
    used_.voluntarySwitches = u.ru_nvcsw;
    used_.involuntarySwitches = u.ru_nivcsw;
  }
  return used_;
}

}  // namespace bench

}  // namespace telvano
