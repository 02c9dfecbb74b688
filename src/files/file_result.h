#pragma once

#include <string>

namespace telvano {

// What the user asked of a file when it failed.
enum class FileStep {
  None,  // nothing failed
  Open,  // opening it to load it
  Load,  // taking its contents (it held nothing)
  Read,  // reading its bytes
  Save,  // writing it (or a settings file) in place of what was there
};

// Why it failed: the system's errno, or a rule of the tool's own.
enum class FileCause {
  Errno,       // `error` holds the errno
  NotRegular,  // a device, a pipe or a folder, which the tool neither loads nor replaces
  Empty,       // a file with no bytes to load
  Unstorable,  // a value the file's format cannot hold (a line end in it)
  Exists,      // a file is there, and replacing it was not asked for
  TooBig,      // longer than the largest dump the tool can hold
};

// The one shape in which every file operation of the tool reports: nothing
// failed, or which step failed on which path, and why. The user's words for
// it are made in one place (commands/file_failure_text.h).
struct FileResult {
  FileStep step = FileStep::None;
  FileCause cause = FileCause::Errno;
  std::string path;
  int error = 0;  // the errno, for FileCause::Errno

  bool ok() const { return step == FileStep::None; }

  static FileResult Done() { return {}; }
  static FileResult Failed(FileStep step, std::string path, int error) {
    return {step, FileCause::Errno, std::move(path), error};
  }
  static FileResult Refused(FileStep step, std::string path, FileCause cause) {
    return {step, cause, std::move(path), 0};
  }
};

}  // namespace telvano
