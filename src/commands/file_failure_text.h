#pragma once

#include <string>

#include "files/file_result.h"

namespace telvano {

// Why a file operation failed, in the words the log uses: the system's text
// for the errno, "Not a regular file" (or the folder's own text), or "the
// file is empty".
std::string FileFailureReason(const FileResult& result);

// The log line for a failed file operation, e.g.
// " File /home/ann/a.syx could not be saved: Permission denied ".
// Empty for a result that did not fail.
std::string FileFailureLine(const FileResult& result);

}  // namespace telvano
