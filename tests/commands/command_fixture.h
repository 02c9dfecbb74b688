#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/file_bytes.h"
#include "support/buffer_loading.h"
#include "support/fake_serial_link.h"
#include "support/fake_window.h"
#include "transfer/transfer_context.h"

namespace telvano {

namespace files_test {

// One state record (on the heap: it carries the 1.5 MB buffer), a recording
// window and a private folder for the files of one test.
class CommandFixture : public testing::Test {
 protected:
  std::unique_ptr<TransferState> owned = std::make_unique<TransferState>();
  TransferState& state = *owned;
  TransferOptions options;
  FakeWindow window;
  FakeSerialLink link;
  TransferContext ctx{state, options, window, link, [](int) {}};
  TempFolder dir{"telvano-files"};

  CommandFixture() { window.choicesOffLimits = true; }

  void holdData(const Bytes& bytes) { HoldInBuffer(state, bytes); }
  Bytes heldData() const { return BufferBytes(state); }
  // The enabling the end of a dump leaves: only "SysEx file save" and
  // "Memory dump", so a test sees whether a command touched the controls.
  void enableAsAfterDump() {
    for (Control c : kCommandControls) window.enabled[c] = false;
    window.enabled[Control::Button1] = true;
    window.enabled[Control::Button2] = true;
  }
};

inline const std::string kFilter = "SysEx Files (*.syx )|*.syx;|All Files (*.*)|*.*";

inline std::vector<std::string> SwitchAll(const char* verb) {
  std::vector<std::string> out;
  for (const char* name :
       {"Button_Send", "Button1", "Button2", "Button3", "Bt_Load", "Bt_Store", "CheckBox2"}) {
    out.push_back(std::string(verb) + " " + name);
  }
  return out;
}

// The effects of the reset that ends a save (and, after "clear", a refused
// load): the entry field and the label emptied, every command enabled.
inline std::vector<std::string> ResetEffects() {
  std::vector<std::string> out = {"text Edit_Data=", "text Label4=" + std::string(49, ' ')};
  for (const auto& e : SwitchAll("enable")) out.push_back(e);
  return out;
}

inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace files_test

}  // namespace telvano
