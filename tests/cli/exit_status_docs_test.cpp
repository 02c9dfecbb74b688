// The exit statuses as --help, the README and the manual page list them:
// the same statuses in all three, and for each the same word on whether
// dump leaves its file, which is what a script decides by.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "support/temp_folder.h"

namespace telvano {

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const auto start = text.find(from);
  if (start == std::string::npos) return {};
  const auto end = text.find(to, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// "  4    the link was lost (...)" and its indented continuation lines.
std::map<int, std::string> HelpEntries() {
  std::map<int, std::string> entries;
  std::istringstream lines(kExitStatusHelp);
  int status = -1;
  const std::regex head(R"(^  (\d+) +(.*)$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, head)) {
      status = std::stoi(m[1]);
      entries[status] = m[2];
    } else if (status >= 0) {
      entries[status] += " " + line;
    }
  }
  return entries;
}

// ".TP\n.B 4\ntext..." up to the next .TP or .PP.
std::map<int, std::string> ManEntries(const std::string& man) {
  std::map<int, std::string> entries;
  const std::string section = Between(man, ".SH EXIT STATUS", ".SH FILES");
  std::istringstream lines(section);
  int status = -1;
  bool expectNumber = false;
  const std::regex number(R"(^\.B (\d+)$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (line == ".TP") {
      expectNumber = true;
      status = -1;
    } else if (expectNumber && std::regex_match(line, m, number)) {
      status = std::stoi(m[1]);
      entries[status];
      expectNumber = false;
    } else if (line == ".PP") {
      status = -1;
    } else if (status >= 0) {
      entries[status] += " " + line;
    }
  }
  return entries;
}

// "| 4 | the link was lost | the complete blocks, if any |"
std::map<int, std::string> ReadmeEntries(const std::string& readme) {
  std::map<int, std::string> entries;
  const std::regex row(R"(^\| (\d+) \| (.*) \| (.*) \|$)");
  std::istringstream lines(Between(readme, "Exit statuses", "A nightly backup"));
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, row)) entries[std::stoi(m[1])] = m[3];
  }
  return entries;
}

std::vector<int> Statuses(const std::map<int, std::string>& entries) {
  std::vector<int> statuses;
  for (const auto& [status, text] : entries) statuses.push_back(status);
  return statuses;
}

TEST(ExitStatusDocs, HelpReadmeAndManualSayTheSame) {
  const fs::path source(TELVANO_SOURCE_DIR);
  const auto help = HelpEntries();
  const auto man = ManEntries(ReadText(source / "data" / "telvano-cli.1.in"));
  const auto readme = ReadmeEntries(ReadText(source / "README.md"));

  const std::vector<int> all{kExitDone,     kExitDoubtful,  kExitUsage,   kExitPortFailed,
                             kExitLinkLost, kExitTimedOut,  kExitFileFailed, kExitNotSent,
                             kExitOverloaded, kExitDiffers, kExitInterrupted};
  EXPECT_EQ(Statuses(help), all);
  EXPECT_EQ(Statuses(man), all);
  EXPECT_EQ(Statuses(readme), all);

  // What each says of dump's file: the words of --help and the manual, and
  // those of the README's column.
  struct FileWord {
    int status;
    std::vector<std::string> inHelpAndMan;
    std::vector<std::string> inReadme;
  };
  const FileWord table[] = {
      {kExitDone, {"written"}, {"written"}},
      {kExitDoubtful, {"written"}, {"written"}},
      {kExitUsage, {"no file"}, {"none"}},
      {kExitPortFailed, {"no file"}, {"none"}},
      {kExitLinkLost, {"complete blocks"}, {"complete blocks"}},
      {kExitTimedOut, {"no file", "complete blocks"}, {"none", "complete blocks"}},
      {kExitFileFailed, {"partial"}, {"partial"}},
      {kExitNotSent, {"no file"}, {"none"}},
      {kExitOverloaded, {"no file"}, {"none"}},
      {kExitDiffers, {"no file"}, {"none"}},
      {kExitInterrupted, {"complete blocks"}, {"complete blocks"}},
  };
  for (const FileWord& f : table) {
    for (const std::string& word : f.inHelpAndMan) {
      EXPECT_NE(help.at(f.status).find(word), std::string::npos)
          << f.status << ": " << help.at(f.status);
      EXPECT_NE(man.at(f.status).find(word), std::string::npos)
          << f.status << ": " << man.at(f.status);
    }
    for (const std::string& word : f.inReadme) {
      EXPECT_NE(readme.at(f.status).find(word), std::string::npos)
          << f.status << ": " << readme.at(f.status);
    }
  }
}

// The README's nightly script, run against a stand-in telvano-cli that
// ends with each status and leaves a file where the status says dump does:
// a good backup is kept under the day's name, anything else is set apart or
// reported, and the script fails for every status that is not a backup.
TEST(ExitStatusDocs, NightlyScriptIsRightForEveryStatus) {
  std::string script =
      Between(ReadText(fs::path(TELVANO_SOURCE_DIR) / "README.md"), "#!/bin/sh", "```");
  ASSERT_FALSE(script.empty());
  TempFolder folder{"telvano-nightly"};
  const fs::path home = folder.path();
  fs::create_directories(home / "bin");
  std::ofstream(home / "nightly.sh") << script;
  struct Case {
    int status;
    bool leavesFile;        // what dump leaves, by the lists above
    int scriptStatus;       // what cron should see
    const char* keptAs;     // the name a left file has afterwards, "" for the day's own
  };
  const Case table[] = {
      {0, true, 0, ""},           {1, true, 0, "-doubtful"},  {2, false, 2, nullptr},
      {3, false, 3, nullptr},     {4, true, 4, "-incomplete"}, {4, false, 4, nullptr},
      {5, false, 5, nullptr},     {5, true, 5, "-incomplete"}, {6, false, 6, nullptr},
      {7, false, 7, nullptr},     {8, false, 8, nullptr},      {9, false, 9, nullptr},
      {130, true, 130, "-incomplete"},
      {130, false, 130, nullptr},
  };
  for (const Case& c : table) {
    fs::remove_all(home / "synth-backups");
    // Finds -o FILE among its arguments and leaves a file there, or not.
    std::ofstream fake(home / "bin" / "telvano-cli");
    fake << "#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=$2; shift; done\n"
         << (c.leavesFile ? "printf 'F0F7' > \"$out\"\n" : "") << "exit " << c.status << "\n";
    fake.close();
    fs::permissions(home / "bin" / "telvano-cli", fs::perms::owner_all);
    const std::string command = "HOME='" + home.string() + "' PATH='" + (home / "bin").string() +
                                ":/usr/bin:/bin' sh '" + (home / "nightly.sh").string() +
                                "' 2>/dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), c.scriptStatus) << "status " << c.status;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home / "synth-backups")) {
      names.push_back(entry.path().filename().string());
    }
    if (!c.keptAs) {
      EXPECT_TRUE(names.empty()) << "status " << c.status;
      continue;
    }
    ASSERT_EQ(names.size(), 1u) << "status " << c.status;
    const std::string& name = names.front();
    EXPECT_TRUE(name.ends_with(std::string(c.keptAs) + ".syx")) << c.status << ": " << name;
    // A name with no suffix is the day's good backup: only 0 leaves one.
    EXPECT_EQ(name.find('-', 8) == std::string::npos, c.status == 0) << name;
  }
}

}  // namespace

}  // namespace telvano
