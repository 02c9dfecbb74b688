#include "commands/file_failure_text.h"

#include <cerrno>
#include <cstring>

namespace telvano {

namespace {

const char* Verb(FileStep step) {
  switch (step) {
    case FileStep::None: break;
    case FileStep::Open: return "could not be opened";
    case FileStep::Load: return "could not be loaded";
    case FileStep::Read: return "could not be read";
    case FileStep::Save: return "could not be saved";
  }
  return "";
}

// The C library's words for an errno; Windows' has none for a few that the
// file operations give, and gets those of Linux's.
std::string ErrnoText(int error) {
  if (error == ELOOP) return "Too many levels of symbolic links";
  return std::strerror(error);
}

}  // namespace

std::string FileFailureReason(const FileResult& result) {
  switch (result.cause) {
    case FileCause::Errno: return ErrnoText(result.error);
    case FileCause::NotRegular: return "Not a regular file";
    case FileCause::Empty: return "the file is empty";
    case FileCause::Unstorable: return "the value cannot be stored in it";
    case FileCause::Exists: return "the file exists";
    case FileCause::TooBig: return "File too big !  (max 1.44 MB)";
  }
  return {};
}

std::string FileFailureLine(const FileResult& result) {
  if (result.ok()) return {};
  return " File " + result.path + " " + Verb(result.step) + ": " + FileFailureReason(result) + " ";
}

}  // namespace telvano
