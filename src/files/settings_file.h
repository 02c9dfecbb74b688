#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/file_result.h"
#include "serial/converter_table.h"

namespace telvano {

// The user's choices kept between runs.
struct Settings {
  // As TransferOptions holds them: the converter in use, and RadioGroup1's
  // RS-232 choice, kept while CheckBox1's converter is in use.
  ConverterType converter = kDefaultConverter;
  ConverterType rs232Handshake = kDefaultConverter;
  bool multiBlocks = false;   // CheckBox2, "multi blocks"
  std::string portName;
};

// The bytes of "TELVANO.ini": one flags byte and the port name ended by 00.
//   bits 0-1  the converter: its row's settingsBits (converter_table.h);
//             for CheckBox1's converter (bit 1) together with the kept
//             RS-232 choice's (bit 0: RTS, clear: CTS)
//   bit 2     multiBlocks
//   bit 5     always set when written; the other bits are written clear, and
//             no bit but 0 to 2 is looked at when read.
// An empty file decodes to nothing (the window keeps its designed state).
std::vector<uint8_t> EncodeSettings(const Settings& settings);
std::optional<Settings> DecodeSettings(const std::vector<uint8_t>& bytes);

// Where Linux keeps a user's settings for this tool: $XDG_CONFIG_HOME/telvano,
// or ~/.config/telvano when that is not set (or not an absolute path, which
// the XDG rules say to ignore). Empty when neither gives an absolute folder.
std::string UserConfigDirectory(const char* xdgConfigHome, const char* home);
#ifdef _WIN32
// Where Windows keeps it: %APPDATA%\Telvano, the user's roaming application
// data. Empty when `appData` (UTF-8) is missing or not an absolute folder.
std::string AppDataConfigDirectory(const char* appData);
#endif
// The folder of this system's rule, from this process's environment.
std::string UserConfigDirectory();

// "TELVANO.ini". With a config folder, the file lives there, and the folder
// is made on the first save; but a TELVANO.ini found at start-up in the
// folder that was current then is used instead, and written back there
// (portable use, and the files of earlier versions, which lived there). With
// no config folder, the file is always the one in the start folder.
class SettingsFile {
 public:
  static constexpr const char* kFileName = "TELVANO.ini";

  SettingsFile() = default;
  explicit SettingsFile(std::string configDirectory)
      : configDirectory_(std::move(configDirectory)) {}

  // Start-up: remembers the current folder as the start folder, chooses the
  // file's folder (above) and decodes the file there. Nothing when it is
  // missing, unreadable or empty.
  std::optional<Settings> read();

  // Replaces the file as a whole, in the folder read() chose (making it when
  // needed), so a failed write leaves the old file as it was.
  FileResult write(const Settings& settings);

  // The folder that read() found current; the file lives there, whatever
  // folder is current later.
  const std::string& startDirectory() const { return startDirectory_; }
  // The folder the file is read from and written to; other small files of
  // the tool go beside it.
  const std::string& directory() const { return directory_; }
  std::string path() const;

 private:
  void captureStartDirectory();

  std::string configDirectory_;
  std::string startDirectory_;
  std::string directory_;
  bool captured_ = false;
};

}  // namespace telvano
