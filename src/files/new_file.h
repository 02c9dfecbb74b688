#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>

namespace telvano {

// Writes `bytes` into a new file at `path` (UTF-8), never into one that is
// there (EEXIST), and to the disk before it returns. 0, or the errno of what
// failed; a file left half-written is removed then.
int WriteNewFile(const std::string& path, std::span<const uint8_t> bytes);

// 0 when a new file may be made in `folder`, else the errno: ENOENT for a
// folder that is not there, ENOTDIR for a file in its place, EACCES for one
// that may not be written. Windows tells only that the folder is there; its
// access rules show when the file is made.
int CheckFolderTakesNewFiles(const std::string& folder);

// The local time of `when`, for names that carry the time.
std::tm LocalTime(std::time_t when);

}  // namespace telvano
