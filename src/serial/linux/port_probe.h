#pragma once

#include <functional>
#include <string>
#include <vector>

#include "serial/port_choice.h"

namespace telvano {

// Finds the serial ports present on this computer, for the port list of the
// main window. It only looks: nothing is sent and no setting is changed, and a
// port counts as present whether it is free or held by another program.
//
// Present are ttyUSB* and ttyACM* (they exist only while their device is
// plugged in) and those ttyS* behind which a real UART answers: the kernel
// keeps a ttyS node for every possible 8250 slot, most of them empty.
//
// Besides these kernel names, whose numbers change with the order of
// plugging in, the list offers the links udev makes in /dev/serial/by-id:
// their names carry the maker, the model and the serial number, so a stored
// link finds the same converter after a replug or a reboot.
class PortProbe {
 public:
  // Whether the UART behind the ttyS device of this name (e.g. "ttyS0") is
  // real, i.e. its type is not PORT_UNKNOWN.
  using UartCheck = std::function<bool(const std::string& name)>;

  // Looks in /dev and /sys and asks the kernel about each UART.
  PortProbe();
  // No sysfs: no descriptions.
  PortProbe(std::string devDirectory, UartCheck uartAnswers);
  PortProbe(std::string devDirectory, std::string sysDirectory, UartCheck uartAnswers);

  // Device names (no directory), ttyUSB* first, then ttyACM*, then ttyS*,
  // each group by number (ttyUSB2 before ttyUSB10).
  std::vector<std::string> present_ports() const;

  // The list the window offers: first the by-id links to present ports, by
  // their full path and in name order, each described by the kernel name it
  // leads to and the product name from sysfs when the link's name does not
  // already hold it; then the present ports by kernel name, in the order of
  // present_ports(), described by their product name where sysfs has one.
  std::vector<PortChoice> port_choices() const;

  // The product name sysfs gives for the USB device behind this tty (e.g.
  // "FT232R USB UART"), with the maker when the product does not name it;
  // empty for anything else.
  std::string usb_description(const std::string& kernelName) const;

 private:
  struct UsbNames {
    std::string product;
    std::string maker;
  };
  UsbNames usb_names(const std::string& kernelName) const;

  std::string dev_directory_;
  std::string sys_directory_;
  UartCheck uart_answers_;
};

// The kernel's word on the UART of ttyS<n>: the type in sysfs when it is
// there, else TIOCGSERIAL on the device (the sysfs way does not open the
// device, which would raise DTR and RTS).
bool SystemUartAnswers(const std::string& name);

// PortProbe() in short: the window's port list.
std::vector<PortChoice> ListPortChoices();

}  // namespace telvano
