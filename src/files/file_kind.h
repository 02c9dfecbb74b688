#pragma once

#include <string>

namespace telvano {

// What a name stands for, as far as loading and saving care: only a regular
// file is loaded or replaced.
enum class FileKind {
  Missing,  // nothing there, or it cannot be told (see `error`)
  Regular,
  Folder,
  Other,    // a device, a pipe, a socket
};

// The kind of what `path` (UTF-8) names, symbolic links followed. For
// Missing, `error` holds the errno: ENOENT for a free name, ELOOP for a loop
// of links, EACCES for a folder on the way that may not be searched.
// On Windows the system's device names (NUL, CON, COM1, ... in any folder,
// and \\.\ paths) are Other without being opened: opening a serial port to
// learn its kind would take it from whoever uses it.
FileKind KindOfFile(const std::string& path, int& error);

// True when `path` itself is a symbolic link, whether or not its file is
// there.
bool IsSymbolicLink(const std::string& path);

}  // namespace telvano
