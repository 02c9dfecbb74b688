#pragma once

// The tool's main window as main.cpp builds it, on an engine of the
// benchmark's choosing, with dialogs that answer from a script instead of a
// user, shown on the offscreen platform in a temporary current folder (no
// settings file, so the window starts as designed).

#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "files/settings_file.h"
#include "serial/serial_link.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_state.h"
#include "ui/com_main_form.h"
#include "ui/user_dialogs.h"

namespace telvano {

namespace bench {

// What the stubbed dialogs were asked and will answer.
struct DialogScript {
  std::deque<QString> openAnswers;  // empty: Cancel
  std::vector<QString> errors;      // every error box shown
};

class FormRig {
 public:
  FormRig(SerialLink& engine, const char* tag);
  ~FormRig();
  FormRig(const FormRig&) = delete;
  FormRig& operator=(const FormRig&) = delete;

  TForm1& form() { return *form_; }
  TransferState& state() { return *state_; }
  DialogScript& dialogs() { return *dialogs_; }
  const std::filesystem::path& folder() const { return folder_.path(); }

  // Ticks a check box the way a click does, if it is not ticked yet.
  void tickVirtualCom();
  void tickMultiBlocks();

  // Types the path into the port box and clicks "Open port"; waits for the
  // engine's " Connected !" and for the first ticks after an opening, which
  // throw received bytes away, to have passed.
  bool openPort(const std::string& path, double limitSeconds = 10);
  // Clicks "Close" and waits for the engine's Closed report.
  bool closePort(double limitSeconds = 10);

  bool logHas(const std::string& line) const;

 private:
  BenchFolder folder_;
  std::unique_ptr<TransferState> state_ = std::make_unique<TransferState>();
  TransferOptions options_;
  SettingsFile settings_;
  std::shared_ptr<DialogScript> dialogs_ = std::make_shared<DialogScript>();
  std::unique_ptr<TForm1> form_;
};

}  // namespace bench

}  // namespace telvano
