#pragma once

#include <string>
#include <vector>

namespace telvano {

// What the command line asks for, decided before any window or QApplication
// exists, so --help and --version answer on a machine without a display.
// The tool takes no arguments of its own beyond these two; Qt's standard
// options (-style, -platform, -reverse, ...) are let through to QApplication.
struct CommandLineChoice {
  enum class Action { Run, Help, Version, Usage };
  Action action = Action::Run;
  // For Usage: the argument that was not understood.
  std::string offending;
};

CommandLineChoice ParseCommandLine(const std::vector<std::string>& arguments);

// "telvano 1.1.0"
std::string VersionLine();
std::string UsageText();

// Exit status for a command line that was not understood, as getopt-style
// tools use it.
inline constexpr int kUsageExitStatus = 2;

}  // namespace telvano
