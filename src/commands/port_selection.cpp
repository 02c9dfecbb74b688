#include "commands/port_selection.h"

#include <algorithm>

#include "files/port_name.h"
#include "transfer/converter_controls.h"

std::string PortNotExistsLine(const std::string& portName) {
  return " Port  " + portName + "  not exists";
}

void FillPortList(WindowOps& window, TransferState& state, const std::vector<PortChoice>& ports) {
  window.setPortList(ports);
  // A stored name longer than a port name may be is no port: the box could
  // not show it whole, and the opening would refuse it. It is dropped, with
  // the reason, rather than cut to a name that may be another device.
  if (!PortNameFits(state.PortName)) {
    window.setText(Control::ComboBox1, "");
    window.appendLog(PortNotExistsLine(state.PortName));
    window.appendLog(PortNameTooLongLine(state.PortName));
    state.PortName.clear();
    window.processPendingWork();
    return;
  }
  // Names are compared exactly, case included.
  // A path the list does not show (a pseudo-terminal, any other device
  // path) is as good a port when it is there.
  const bool listed = std::any_of(ports.begin(), ports.end(),
                                  [&state](const PortChoice& p) { return p.name == state.PortName; });
  const bool pathThere = IsDevicePath(state.PortName) && window.fileExists(state.PortName);
  // The name stays in the box either way: a converter that is only
  // unplugged today must not be forgotten at the next exit.
  window.setText(Control::ComboBox1, state.PortName);
  if (listed || pathThere) return;
  window.appendLog(PortNotExistsLine(state.PortName));
  window.processPendingWork();
}

void RefillPortList(WindowOps& window, const std::vector<PortChoice>& ports) {
  const std::string shown = window.text(Control::ComboBox1);
  window.setPortList(ports);
  window.setText(Control::ComboBox1, shown);
}

void ComboBox1Change(WindowOps& window, TransferState& state) {
  const std::string typed = window.text(Control::ComboBox1);
  // The opening would refuse the name anyway; refused here, it is never
  // stored or cut either.
  if (!PortNameFits(typed)) {
    window.setText(Control::ComboBox1, state.PortName);
    window.appendLog(kPortNameTooLong);
    window.beep();
    return;
  }
  state.PortName = typed;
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
