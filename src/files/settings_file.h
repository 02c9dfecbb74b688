#pragma once

#include <string>

#include "transfer/transfer_state.h"
#include "transfer/window_ops.h"

// The user's choices kept between runs in "TELVANO.ini", in the folder that
// was current when the tool started. The file holds one flags byte and the
// port name ended by 00:
//   bit 0  "RTS" handshake (RadioGroup1 item 1); clear: "CTS" (item 0)
//   bit 1  "virtual  (USB)" (CheckBox1)
//   bit 2  "multi blocks" (CheckBox2)
//   bit 5  always set when written; the other bits are written clear, and
//          no bit but 0 to 2 is looked at when read.
class SettingsFile {
 public:
  static constexpr const char* kFileName = "TELVANO.ini";

  // Start-up, before the port list is built: remembers the current folder as
  // the start folder and, if the file can be read, sets RadioGroup1,
  // CheckBox1 and CheckBox2 (in that order; the window runs their click
  // handlers) and PortName. A missing or empty file leaves the window as it
  // was designed and PortName as it is.
  void read(WindowOps& window, TransferState& state);

  // "Exit", before the port is closed: PortName takes the text of ComboBox1,
  // and the file in the start folder is replaced as a whole, so a failed
  // write leaves the old file as it was. Nothing is reported either way; the
  // window processes its pending work after a successful write. Returns
  // whether the file was written.
  bool write(WindowOps& window, TransferState& state);

  // The folder that read() found current; the file lives there, whatever
  // folder is current later.
  const std::string& startDirectory() const { return startDirectory_; }
  std::string path() const;

 private:
  void captureStartDirectory();

  std::string startDirectory_;
  bool captured_ = false;
};
