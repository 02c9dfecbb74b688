#pragma once

#include "files/file_result.h"

#include <cstdint>
#include <span>
#include <string>

namespace telvano {

// Gives the file at `path` exactly the contents `bytes`, or leaves it as it
// was. The bytes go to a temporary file in the same folder, which is renamed
// over the target only after every write, the flush to the disk and the close
// have succeeded, so a full disk or a missing permission can never leave a
// half-written file behind, nor damage the one that was there before.
//
// A symbolic link is followed, so the file it points to is replaced and the
// link stays; a link whose file is not there yet leads to where the file is
// made, and a loop of links is refused with ELOOP. An existing file keeps its
// permission bits, a new one gets those of a plain create (0666 less the
// umask).
//
// On Windows the name is UTF-8 and goes to the wide calls; the new file
// takes the old one's place with ReplaceFileW, which keeps its attributes
// and access rules, or with a write-through MoveFileExW when there was none.
// A folder is refused (EISDIR), and so is a device name (NUL, COM3, ...),
// which is never opened.
//
// On failure the result names the step Save, the path given and the errno
// of what failed (a Windows error as its nearest errno); the temporary file
// is removed then.
FileResult ReplaceFileContents(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace telvano
