#pragma once

#include <functional>
#include <string>
#include <vector>

// Finds the serial ports present on this computer, for the port list of the
// main window. It only looks: nothing is sent and no setting is changed, and a
// port counts as present whether it is free or held by another program.
//
// Present are ttyUSB* and ttyACM* (they exist only while their device is
// plugged in) and those ttyS* behind which a real UART answers: the kernel
// keeps a ttyS node for every possible 8250 slot, most of them empty.
class PortProbe {
 public:
  // Whether the UART behind the ttyS device of this name (e.g. "ttyS0") is
  // real, i.e. its type is not PORT_UNKNOWN.
  using UartCheck = std::function<bool(const std::string& name)>;

  // Looks in /dev and asks the kernel about each UART.
  PortProbe();
  PortProbe(std::string devDirectory, UartCheck uartAnswers);

  // Device names (no directory), ttyUSB* first, then ttyACM*, then ttyS*,
  // each group by number (ttyUSB2 before ttyUSB10).
  std::vector<std::string> present_ports() const;

  // Whether this port name, as open_port takes it (a bare name, a path in the
  // device directory, or a link to one such as /dev/serial/by-id/...), is one
  // of the present ports.
  bool is_available(const std::string& portName) const;

 private:
  std::string dev_directory_;
  UartCheck uart_answers_;
};

// The kernel's word on the UART of ttyS<n>: the type in sysfs when it is
// there, else TIOCGSERIAL on the device (the sysfs way does not open the
// device, which would raise DTR and RTS).
bool SystemUartAnswers(const std::string& name);

// PortProbe() in short.
std::vector<std::string> ListSerialPorts();
bool IsPortAvailable(const std::string& portName);
