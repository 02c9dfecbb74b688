#pragma once

// Helpers for the file tests on Linux: a forked child for the cases that
// need a privilege or a mount that the test process itself must not keep,
// besides the whole-file reads and writes of file_bytes.h.

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "support/temp_folder.h"

namespace telvano {

namespace files_test {

// What a forked child reports: the lines it wrote, or why it could not run
// the case here (then the test is skipped, saying so).
struct ChildReport {
  std::string skipReason;
  std::vector<std::string> lines;
};

// Runs `body` in a forked child, so that a dropped privilege, a mount in a
// private namespace or a file size limit ends with the child. The body fills
// the lines to report, or returns a non-empty reason for skipping.
inline ChildReport RunInChild(const std::function<std::string(std::vector<std::string>&)>& body) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::vector<std::string> lines;
    std::string skip = body(lines);
    std::string text = skip.empty() ? "ran\n" : "skip:" + skip + "\n";
    for (const auto& line : lines) text += line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) _exit(3);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char chunk[4096];
  ssize_t n;
  while ((n = read(fds[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child failed, status " << status;

  ChildReport report;
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (lines.empty()) {
    report.skipReason = "child reported nothing";
    return report;
  }
  if (lines[0].rfind("skip:", 0) == 0) report.skipReason = lines[0].substr(5);
  report.lines.assign(lines.begin() + 1, lines.end());
  return report;
}

// In the child: mounts a tmpfs of `kilobytes` over `folder`, in a mount
// namespace of its own so that nothing outside the child ever sees it.
// Returns a reason when this is not allowed here.
inline std::string MountSmallTmpfs(const std::string& folder, int kilobytes) {
  if (unshare(CLONE_NEWNS) != 0) return "no private mount namespace (needs CAP_SYS_ADMIN)";
  // Without this a mount could propagate to the parent's namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return "cannot make mounts private";
  }
  std::string options = "size=" + std::to_string(kilobytes) + "k";
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return "cannot mount tmpfs";
  return "";
}

// In the child: gives up root, so that the permission bits of a folder count.
inline std::string DropRoot() {
  if (geteuid() != 0) return "";
  if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
    return "cannot switch to an unprivileged user";
  }
  return "";
}

}  // namespace files_test

}  // namespace telvano
