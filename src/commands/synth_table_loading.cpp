#include "commands/synth_table_loading.h"

#include <cerrno>

#include "commands/file_failure_text.h"
#include "files/sysex_file_reader.h"
#include "synths/synth_table_text.h"

namespace telvano {

namespace {

// A table of a few hundred instruments is far below this; anything larger
// is not such a table.
constexpr std::size_t kMaxUserTableBytes = 1 << 20;

void AddEntries(SynthTable& table, SynthTableText parsed, std::vector<std::string>& problems) {
  for (SynthEntry& entry : parsed.entries) table.add(std::move(entry));
  problems.insert(problems.end(), parsed.problems.begin(), parsed.problems.end());
}

}  // namespace

std::string UserSynthFilePath(const std::string& configDirectory) {
  if (configDirectory.empty()) return {};
  const char last = configDirectory.back();
  const bool separated = last == '/' || last == '\\';
  return configDirectory + (separated ? "" : "/") + kUserSynthFileName;
}

SynthTable LoadSynthTable(const std::string& configDirectory, std::vector<std::string>& problems) {
  SynthTable table;
  AddEntries(table, ParseSynthTable(BuiltInSynthTableText(), kBuiltInSynthOrigin), problems);
  const std::string path = UserSynthFilePath(configDirectory);
  if (path.empty()) return table;

  SysExFileReader file;
  FileResult result = file.open(path);
  // No file of one's own is the usual case, and says nothing.
  if (!result.ok() && result.cause == FileCause::Errno && result.error == ENOENT) return table;
  if (result.ok()) result = file.measure(kMaxUserTableBytes + 1);
  if (result.ok() && file.length() > kMaxUserTableBytes) {
    problems.push_back(path + ": not read, larger than " + std::to_string(kMaxUserTableBytes) + " bytes");
    return table;
  }
  std::string text(file.length(), '\0');
  std::size_t got = 0;
  if (result.ok()) result = file.readInto(reinterpret_cast<uint8_t*>(text.data()), got);
  if (!result.ok()) {
    // An empty file holds no entries, which is no fault.
    if (result.cause != FileCause::Empty) problems.push_back(path + ": " + FileFailureReason(result));
    return table;
  }
  text.resize(got);
  AddEntries(table, ParseSynthTable(text, path), problems);
  return table;
}

}  // namespace telvano
