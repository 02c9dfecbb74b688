/*
 * Sorts names by stat, which follows links without opening the file; the link test uses lstat,
 * which looks at the name itself.
 */
#include "files/file_kind.h"

#include <sys/stat.h>

#include <cerrno>

namespace telvano {

FileKind KindOfFile(const std::string& path, int& error) {
  error = 0;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    // A link whose file is gone lands here too, with ENOENT.
    error = errno;
    return FileKind::Missing;
  }
  if (S_ISREG(st.st_mode)) return FileKind::Regular;
  if (S_ISDIR(st.st_mode)) return FileKind::Folder;
  return FileKind::Other;
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace telvano
