#include "commands/port_selection.h"

#include <algorithm>

#include "files/port_name.h"

namespace telvano {

std::string PortNotExistsLine(const std::string& portName) {
  return " Port  " + portName + "  not exists";
}

void FillPortList(WindowOps& window, TransferOptions& options,
                  const std::vector<PortChoice>& ports) {
  std::string& name = options.portName;
  window.setPortList(ports);
  // A stored name longer than a port name may be is no port: the box could
  // not show it whole, and the opening would refuse it. It is dropped, with
  // the reason, rather than cut to a name that may be another device.
  if (!PortNameFits(name)) {
    window.setText(Control::ComboBox1, "");
    window.appendLog(PortNotExistsLine(name));
    window.appendLog(PortNameTooLongLine(name));
    name.clear();
    window.processPendingWork();
    return;
  }
  // Names are compared exactly, case included.
  // A path the list does not show (a pseudo-terminal, any other device
  // path) is as good a port when it is there.
  const bool listed = std::any_of(ports.begin(), ports.end(),
                                  [&name](const PortChoice& p) { return p.name == name; });
  const bool pathThere = IsDevicePath(name) && window.fileExists(name);
  // The name stays in the box either way: a converter that is only
  // unplugged today must not be forgotten at the next exit.
  window.setText(Control::ComboBox1, name);
  if (listed || pathThere) return;
  window.appendLog(PortNotExistsLine(name));
  window.processPendingWork();
}

void RefillPortList(WindowOps& window, const std::vector<PortChoice>& ports) {
  const std::string shown = window.text(Control::ComboBox1);
  window.setPortList(ports);
  window.setText(Control::ComboBox1, shown);
}

void ComboBox1Change(WindowOps& window, TransferOptions& options) {
  const std::string typed = window.text(Control::ComboBox1);
  // The opening would refuse the name anyway; refused here, it is never
  // stored or cut either.
  if (!PortNameFits(typed)) {
    window.setText(Control::ComboBox1, options.portName);
    window.appendLog(kPortNameTooLong);
    window.beep();
    return;
  }
  options.portName = typed;
}

}  // namespace telvano
