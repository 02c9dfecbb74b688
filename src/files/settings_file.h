#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "transfer/transfer_state.h"

// The user's choices kept between runs.
struct Settings {
  bool rtsHandshake = false;  // RadioGroup1 item 1 ("RTS"); otherwise item 0 ("CTS")
  bool virtualCom = false;    // CheckBox1, "virtual  (USB)"
  bool multiBlocks = false;   // CheckBox2, "multi blocks"
  std::string portName;
};

// The bytes of "TELVANO.ini": one flags byte and the port name ended by 00.
//   bit 0  rtsHandshake
//   bit 1  virtualCom
//   bit 2  multiBlocks
//   bit 5  always set when written; the other bits are written clear, and
//          no bit but 0 to 2 is looked at when read.
// An empty file decodes to nothing (the window keeps its designed state).
std::vector<uint8_t> EncodeSettings(const Settings& settings);
std::optional<Settings> DecodeSettings(const std::vector<uint8_t>& bytes);

// "TELVANO.ini" in the folder that was current when the tool started.
class SettingsFile {
 public:
  static constexpr const char* kFileName = "TELVANO.ini";

  // Start-up: remembers the current folder as the start folder and decodes
  // the file there. Nothing when it is missing, unreadable or empty.
  std::optional<Settings> read();

  // Replaces the file in the start folder as a whole, so a failed write
  // leaves the old file as it was. Returns whether it was written.
  bool write(const Settings& settings);

  // The folder that read() found current; the file lives there, whatever
  // folder is current later.
  const std::string& startDirectory() const { return startDirectory_; }
  std::string path() const;

 private:
  void captureStartDirectory();

  std::string startDirectory_;
  bool captured_ = false;
};
