#pragma once

// The built telvano-cli as a child process: run in a folder of the test's
// own (so no settings file of the user is read), its standard output and
// error kept in files there, its exit status waited for with a limit.

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace telvano {

class CliProcess {
 public:
  // Where its standard output goes: a file of the folder, or a pipe that
  // the test holds and never reads (a reader that stopped).
  enum class Output { File, UnreadPipe };

  // Starts build/telvano-cli with `args` in `folder`.
  CliProcess(const std::vector<std::string>& args, const std::filesystem::path& folder,
             Output output = Output::File);
  // Kills it if it still runs.
  ~CliProcess();
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  // The exit status (128 + signal when killed), or -1 when it still runs at
  // the limit (it is killed then).
  int wait(std::chrono::milliseconds limit = std::chrono::seconds(20));
  void signal(int sig);

  std::vector<uint8_t> out() const;
  std::string err() const;

 private:
  pid_t pid_ = -1;
  std::filesystem::path outPath_;
  std::filesystem::path errPath_;
  int status_ = -1;
  int pipeRead_ = -1;
};

// build/telvano-cli, beside the simulator.
std::string CliPath();

}  // namespace telvano
