// The command line is decided before Qt sees it: what runs, what answers and
// exits, and what is refused.
#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "telvano_version.h"

namespace telvano {

namespace {

using Action = CommandLineChoice::Action;

struct Case {
  std::vector<std::string> arguments;  // after the program's name
  Action action;
  std::string offending;
};

std::string Describe(const std::vector<std::string>& arguments) {
  std::string text = "telvano";
  for (const auto& a : arguments) text += " [" + a + "]";
  return text;
}

TEST(CommandLineTest, DecidesEachCommandLine) {
  const Case cases[] = {
      {{}, Action::Run, ""},
      {{"--help"}, Action::Help, ""},
      {{"-h"}, Action::Help, ""},
      {{"--version"}, Action::Version, ""},
      {{"-v"}, Action::Version, ""},
      // Qt's options pass, with their values, in either spelling.
      {{"-style", "fusion"}, Action::Run, ""},
      {{"--style", "fusion", "-reverse"}, Action::Run, ""},
      {{"-style=fusion"}, Action::Run, ""},
      {{"-platform", "offscreen", "--version"}, Action::Version, ""},
      {{"-qwindowgeometry", "622x451+0+0", "-widgetcount"}, Action::Run, ""},
      // A value that looks like an option is still the value.
      {{"-title", "--help"}, Action::Run, ""},
      // The first deciding argument wins.
      {{"--help", "--bogus"}, Action::Help, ""},
      {{"--bogus", "--help"}, Action::Usage, "--bogus"},
      // Refused: unknown options, near misses, stray words, a missing value.
      {{"--bogus"}, Action::Usage, "--bogus"},
      {{"-x"}, Action::Usage, "-x"},
      {{"--versions"}, Action::Usage, "--versions"},
      {{"-"}, Action::Usage, "-"},
      {{"file.syx"}, Action::Usage, "file.syx"},
      {{"-style"}, Action::Usage, "-style"},
      {{"-reverse=1"}, Action::Usage, "-reverse=1"},  // a flag takes no value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.arguments));
    std::vector<std::string> arguments{"telvano"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandLineChoice choice = ParseCommandLine(arguments);
    EXPECT_EQ(choice.action, c.action);
    EXPECT_EQ(choice.offending, c.offending);
  }
}

TEST(CommandLineTest, VersionLineNamesTheProjectVersion) {
  EXPECT_EQ(VersionLine(), std::string("telvano ") + kTelvanoVersion);
  // Three numbers, as the project sets it.
  const std::string version = kTelvanoVersion;
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
}

TEST(CommandLineTest, UsageNamesEveryOwnOption) {
  const std::string usage = UsageText();
  for (const char* option : {"--help", "--version", "-h", "-v"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(usage.rfind("Usage: telvano", 0), 0u);
}

}  // namespace

}  // namespace telvano
