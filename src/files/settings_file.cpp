#include "files/settings_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/replace_file.h"
#include "files/utf8_path.h"

namespace telvano {

namespace {

constexpr uint8_t kConverterBits = ConverterSettingsMask();
constexpr uint8_t kMultiBlocksBit = 0x04;
static_assert((kConverterBits & kMultiBlocksBit) == 0, "a converter's bits are its own");
constexpr uint8_t kAlwaysSetBit = 0x20;

// The stored name is read whole, so that a device path written at the last
// exit comes back as it was, blanks included (a name without them may be
// another device); a 00 or the end of the file ends the name. A name longer
// than a port name may be (the file edited by hand, or written by another
// program) comes back whole too: cut, it would name another device. The
// start-up refuses it.
std::string DecodePortName(std::vector<uint8_t>::const_iterator at,
                           std::vector<uint8_t>::const_iterator end) {
  std::string name;
  for (; at != end; ++at) {
    if (*at == 0x00) break;
    name.push_back(static_cast<char>(*at));
  }
  return name;
}

uint8_t ConverterFlags(const Settings& settings) {
  uint8_t flags = ConverterRowOf(settings.converter).settingsBits;
  if (!IsRadioGroupConverter(settings.converter)) {
    flags |= ConverterRowOf(settings.rs232Handshake).settingsBits;
  }
  return flags;
}

// The converter's bits as ConverterFlags wrote them: CheckBox1's bits (when
// all set) on top of an RS-232 type's, which is the kept choice; an RS-232
// type's bits alone. Bits that name no type read as the window's design.
void DecodeConverter(uint8_t flags, Settings& settings) {
  uint8_t rs232Bits = flags & kConverterBits;
  const ConverterRow& box = CheckBox1Converter();
  const bool boxChosen = box.settingsBits != 0 && (rs232Bits & box.settingsBits) == box.settingsBits;
  if (boxChosen) rs232Bits &= static_cast<uint8_t>(~box.settingsBits);
  settings.rs232Handshake = kDefaultConverter;
  for (const ConverterRow& row : kConverterTable) {
    if (row.control == ConverterControl::RadioGroup1Item && row.settingsBits == rs232Bits) {
      settings.rs232Handshake = row.type;
    }
  }
  settings.converter = boxChosen ? box.type : settings.rs232Handshake;
}

}  // namespace

std::vector<uint8_t> EncodeSettings(const Settings& settings) {
  uint8_t flags = kAlwaysSetBit;
  flags |= ConverterFlags(settings);
  if (settings.multiBlocks) flags |= kMultiBlocksBit;

  std::vector<uint8_t> bytes;
  bytes.reserve(settings.portName.size() + 2);
  bytes.push_back(flags);
  bytes.insert(bytes.end(), settings.portName.begin(), settings.portName.end());
  bytes.push_back(0x00);
  return bytes;
}

std::optional<Settings> DecodeSettings(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return std::nullopt;
  const uint8_t flags = bytes.front();
  Settings settings;
  DecodeConverter(flags, settings);
  settings.multiBlocks = (flags & kMultiBlocksBit) != 0;
  settings.portName = DecodePortName(bytes.begin() + 1, bytes.end());
  return settings;
}

std::string UserConfigDirectory(const char* xdgConfigHome, const char* home) {
  namespace fs = std::filesystem;
  if (xdgConfigHome != nullptr && fs::path(xdgConfigHome).is_absolute()) {
    return (fs::path(xdgConfigHome) / "telvano").string();
  }
  if (home != nullptr && fs::path(home).is_absolute()) {
    return (fs::path(home) / ".config" / "telvano").string();
  }
  return {};
}

void SettingsFile::captureStartDirectory() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path current = fs::current_path(ec);
  // Without a current folder the bare file name is the best there is.
  startDirectory_ = ec ? std::string() : Utf8Text(current);
  captured_ = true;

  const bool fileAtStart = fs::exists(Utf8Path(startDirectory_) / kFileName, ec);
  directory_ = (fileAtStart || configDirectory_.empty()) ? startDirectory_ : configDirectory_;
}

std::string SettingsFile::path() const {
  if (directory_.empty()) return kFileName;
  return Utf8Text(Utf8Path(directory_) / kFileName);
}

std::optional<Settings> SettingsFile::read() {
  captureStartDirectory();

  std::ifstream file(Utf8Path(path()), std::ios::binary);
  if (!file) return std::nullopt;
  // The flags byte, the longest name with blanks among it, and its end: a
  // file longer than any the tool writes is read no further.
  std::vector<uint8_t> bytes;
  for (std::istreambuf_iterator<char> at(file), end; at != end && bytes.size() < 64 * 1024; ++at) {
    bytes.push_back(static_cast<uint8_t>(*at));
  }
  return DecodeSettings(bytes);
}

FileResult SettingsFile::write(const Settings& settings) {
  if (!captured_) captureStartDirectory();
  if (!directory_.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(Utf8Path(directory_), ec);  // a failure shows in the write
  }
  return ReplaceFileContents(path(), EncodeSettings(settings));
}

}  // namespace telvano
