#include "commands/port_selection.h"

#include <algorithm>

#include "transfer/converter_controls.h"

std::string PortNotExistsLine(const std::string& portName) {
  return " Port  " + portName + "  not exists";
}

void FillPortList(WindowOps& window, const TransferState& state,
                  const std::vector<PortChoice>& ports) {
  window.setPortList(ports);
  // Names are compared exactly, case included.
  if (std::any_of(ports.begin(), ports.end(),
                  [&state](const PortChoice& p) { return p.name == state.PortName; })) {
    window.setText(Control::ComboBox1, state.PortName);
    return;
  }
  window.setText(Control::ComboBox1, "");
  window.appendLog(PortNotExistsLine(state.PortName));
  window.processPendingWork();
}

void RefillPortList(WindowOps& window, const std::vector<PortChoice>& ports) {
  const std::string shown = window.text(Control::ComboBox1);
  window.setPortList(ports);
  window.setText(Control::ComboBox1, shown);
}

void ComboBox1Change(WindowOps& window, TransferState& state) {
  state.PortName = window.text(Control::ComboBox1);
}

void RadioGroup1Click(WindowOps& window) {
  window.setText(Control::Label1, window.itemIndex(Control::RadioGroup1) == 0
                                      ? kLabelCtsHandshake
                                      : kLabelRtsHandshake);
}

void CheckBox1Click(WindowOps& window) {
  if (window.isChecked(Control::CheckBox1)) {
    window.setEnabled(Control::RadioGroup1, false);
    window.setText(Control::Label1, kLabelVirtualComChosen);
  } else {
    window.setEnabled(Control::RadioGroup1, true);
    RadioGroup1Click(window);
  }
}
