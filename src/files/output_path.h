#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "files/file_result.h"

namespace telvano {

// Whether a dump could be saved at `path`, judged before anything is
// captured, so that a dump is never taken only to find no place for it: the
// name is not empty, its folder exists and may be written, and the name is
// not a folder, a device, a pipe or a loop of links. A regular file (or a
// link to one) already there is refused with FileCause::Exists unless
// `replace`. Step Save; the errno of what failed (ENOENT for an empty name
// or a missing folder, EACCES for a folder that may not be written, EISDIR).
FileResult CheckOutputPath(const std::string& path, bool replace);

// Keeps a dump that could not be saved where the user asked: a new file
// beside `path`, "NAME.partial-YYYYMMDD-HHMMSS.syx" ("-2", "-3" added for
// another in the same second), or, when that folder takes none, the same
// name in the working folder and then in the temporary folder. Never
// replaces a file. On success `savedAt` names the
// file; otherwise the result is the last failure.
FileResult SavePartialDump(const std::string& path, std::span<const uint8_t> bytes,
                           std::string& savedAt);

// The same for other bytes kept beside a file under a tag of their own:
// "NAME.TAG-YYYYMMDD-HHMMSS.syx" (a write's check keeps the synthesizer's
// answer as "NAME.verify-...").
FileResult SaveBeside(const std::string& path, const std::string& tag,
                      std::span<const uint8_t> bytes, std::string& savedAt);

}  // namespace telvano
