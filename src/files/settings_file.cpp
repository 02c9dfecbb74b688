#include "files/settings_file.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "files/replace_file.h"

namespace {

constexpr uint8_t kRtsBit = 0x01;
constexpr uint8_t kVirtualComBit = 0x02;
constexpr uint8_t kMultiBlocksBit = 0x04;
constexpr uint8_t kAlwaysSetBit = 0x20;

// The stored name is read whole, up to PortName's capacity, so that a device
// path written at the last exit comes back as it was. Blanks are skipped;
// a 00 or the end of the file ends the name.
std::string ReadPortName(std::FILE* file) {
  std::string name;
  while (name.size() < PortNameCapacity) {
    int c = std::getc(file);
    if (c == EOF || c == 0x00) break;
    if (c == ' ') continue;
    name.push_back(static_cast<char>(c));
  }
  return name;
}

}  // namespace

void SettingsFile::captureStartDirectory() {
  std::error_code ec;
  std::filesystem::path current = std::filesystem::current_path(ec);
  // Without a current folder the bare file name is the best there is.
  startDirectory_ = ec ? std::string() : current.string();
  captured_ = true;
}

std::string SettingsFile::path() const {
  if (startDirectory_.empty()) return kFileName;
  return (std::filesystem::path(startDirectory_) / kFileName).string();
}

void SettingsFile::read(WindowOps& window, TransferState& state) {
  captureStartDirectory();

  std::FILE* file = std::fopen(path().c_str(), "rb");
  if (file == nullptr) return;

  int flags = std::getc(file);
  if (flags == EOF) {  // an empty file: keep the designed state
    std::fclose(file);
    return;
  }
  window.setItemIndex(Control::RadioGroup1, (flags & kRtsBit) ? 1 : 0);
  window.setChecked(Control::CheckBox1, (flags & kVirtualComBit) != 0);
  window.setChecked(Control::CheckBox2, (flags & kMultiBlocksBit) != 0);

  state.PortName = ReadPortName(file);
  std::fclose(file);
}

bool SettingsFile::write(WindowOps& window, TransferState& state) {
  if (!captured_) captureStartDirectory();

  // Kept whole even when it is too long to open: the open command says so,
  // and cutting it here would quietly turn it into another name.
  state.PortName = window.text(Control::ComboBox1);

  uint8_t flags = kAlwaysSetBit;
  if (window.itemIndex(Control::RadioGroup1) == 1) flags |= kRtsBit;
  if (window.isChecked(Control::CheckBox1)) flags |= kVirtualComBit;
  if (window.isChecked(Control::CheckBox2)) flags |= kMultiBlocksBit;

  std::vector<uint8_t> bytes;
  bytes.reserve(state.PortName.size() + 2);
  bytes.push_back(flags);
  bytes.insert(bytes.end(), state.PortName.begin(), state.PortName.end());
  bytes.push_back(0x00);

  if (ReplaceFileContents(path(), bytes) != 0) return false;
  window.processPendingWork();
  return true;
}
