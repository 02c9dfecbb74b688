#include "commands/option_controls.h"

#include <algorithm>

#include "commands/converter_controls.h"

namespace telvano {

namespace {

void ShowHandshake(WindowOps& window, const TransferOptions& options) {
  window.setText(Control::Label1, options.rtsHandshake ? kLabelRtsHandshake : kLabelCtsHandshake);
}

}  // namespace

void RadioGroup1Click(WindowOps& window, TransferOptions& options) {
  options.rtsHandshake = window.itemIndex(Control::RadioGroup1) != 0;
  ShowHandshake(window, options);
}

void CheckBox1Click(WindowOps& window, TransferOptions& options) {
  options.virtualCom = window.isChecked(Control::CheckBox1);
  if (options.virtualCom) {
    window.setEnabled(Control::RadioGroup1, false);
    window.setText(Control::Label1, kLabelVirtualComChosen);
  } else {
    window.setEnabled(Control::RadioGroup1, true);
    ShowHandshake(window, options);
  }
}

void CheckBox2Click(WindowOps& window, TransferOptions& options) {
  options.multiBlocks = window.isChecked(Control::CheckBox2);
}

void SpinEdit_PauseChange(WindowOps& window, TransferOptions& options) {
  options.pauseAfterBlockMs =
      std::clamp(window.value(Control::SpinEdit_Pause), 0, kMaxPauseAfterBlockMs);
}

void ShowOptions(WindowOps& window, const TransferOptions& options) {
  // Copies: a handler the window runs may write into the options it shows.
  const TransferOptions shown = options;
  window.setItemIndex(Control::RadioGroup1, shown.rtsHandshake ? 1 : 0);
  window.setChecked(Control::CheckBox1, shown.virtualCom);
  window.setChecked(Control::CheckBox2, shown.multiBlocks);
}

}  // namespace telvano
