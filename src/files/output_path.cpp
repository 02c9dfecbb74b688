#include "files/output_path.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "files/file_kind.h"
#include "files/new_file.h"
#include "files/utf8_path.h"

namespace telvano {

namespace {

namespace fs = std::filesystem;

std::string FolderOf(const std::string& path) {
  const std::string folder = Utf8Text(Utf8Path(path).parent_path());
  return folder.empty() ? "." : folder;
}

// "backup" of "/x/backup.syx", "backup.bin" of "backup.bin.syx".
std::string StemOf(const std::string& path) {
  const fs::path name = Utf8Path(path).filename();
  if (name.extension() == ".syx") return Utf8Text(name.stem());
  return name.empty() ? std::string("dump") : Utf8Text(name);
}

std::string TimeTag() {
  const std::tm local = LocalTime(std::time(nullptr));
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

FileResult CheckOutputPath(const std::string& path, bool replace) {
  if (path.empty()) return FileResult::Failed(FileStep::Save, path, ENOENT);
  int error = 0;
  const FileKind kind = KindOfFile(path, error);
  if (kind == FileKind::Folder) return FileResult::Failed(FileStep::Save, path, EISDIR);
  if (kind == FileKind::Other) return FileResult::Refused(FileStep::Save, path, FileCause::NotRegular);
  if (kind == FileKind::Regular) {
    if (!replace) return FileResult::Refused(FileStep::Save, path, FileCause::Exists);
  } else if (error == ELOOP) {
    return FileResult::Failed(FileStep::Save, path, ELOOP);
  } else if (IsSymbolicLink(path) && !replace) {
    // A link whose file is not there yet: the save would make that file.
    return FileResult::Refused(FileStep::Save, path, FileCause::Exists);
  }
  // The save makes a temporary file in the folder and renames it there.
  if (const int folderError = CheckFolderTakesNewFiles(FolderOf(path)); folderError != 0) {
    return FileResult::Failed(FileStep::Save, path, folderError);
  }
  return FileResult::Done();
}

FileResult SavePartialDump(const std::string& path, std::span<const uint8_t> bytes,
                           std::string& savedAt) {
  return SaveBeside(path, "partial", bytes, savedAt);
}

FileResult SaveBeside(const std::string& path, const std::string& tag,
                      std::span<const uint8_t> bytes, std::string& savedAt) {
  const std::string stem = StemOf(path) + "." + tag + "-" + TimeTag();
  // Beside the chosen file, then in the working folder (once, when that is
  // where it was to go), then in the temporary folder.
  const fs::path folder = Utf8Path(path).parent_path();
  std::vector<fs::path> folders;
  if (!folder.empty()) folders.push_back(folder);
  folders.emplace_back();
  // $TMPDIR or /tmp on Linux, %TMP% or %TEMP% on Windows.
  std::error_code ec;
  const fs::path temporary = fs::temp_directory_path(ec);
  folders.push_back(ec ? fs::path("/tmp") : temporary);
  FileResult last;
  for (const fs::path& place : folders) {
    // A dump kept in the same second as another gets a number of its own.
    for (int number = 1; number < 100; ++number) {
      const std::string name =
          stem + (number == 1 ? std::string() : "-" + std::to_string(number)) + ".syx";
      const std::string file = place.empty() ? name : Utf8Text(place / Utf8Path(name));
      const int error = WriteNewFile(file, bytes);
      if (error == 0) {
        savedAt = file;
        return FileResult::Done();
      }
      last = FileResult::Failed(FileStep::Save, file, error);
      if (error != EEXIST) break;
    }
  }
  return last;
}

}  // namespace telvano
