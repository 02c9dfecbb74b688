#pragma once

#include <functional>
#include <string>
#include <vector>

#include "serial/device_path.h"
#include "transfer/transfer_options.h"
#include "commands/window_ops.h"

namespace telvano {

// The serial ports that are present, by the names the engine opens them with,
// in the order the list shows them. Injected, so tests give a list of their
// own and never look at real devices.
using PortLister = std::function<std::vector<PortChoice>()>;

// Second part of the window's creation, after the settings were read: fills
// the port list and shows the stored port, or says in the log that it is
// missing. The options keep the stored name either way, unless it is too
// long to be a port name: then it is dropped, and the log says why.
void FillPortList(WindowOps& window, TransferOptions& options,
                  const std::vector<PortChoice>& ports);

// The drop-down of ComboBox1 opens: the list is made again from the ports
// present now, and the box keeps the text it showed, typed or chosen. Nothing
// is logged and the options' port name is not touched.
void RefillPortList(WindowOps& window, const std::vector<PortChoice>& ports);

// The user picked a port from the list or changed the typed text: the whole
// text becomes the options' port name, which the next opening uses and Exit
// stores. A text longer than a port name may be is refused with a line and a
// beep; the box goes back to the name it held.
void ComboBox1Change(WindowOps& window, TransferOptions& options);

std::string PortNotExistsLine(const std::string& portName);

inline constexpr const char* kPortNameTooLong = " Port name too long (max 255 bytes) ";
// The line above names the engine's limit as it stands in the window's text.
static_assert(kMaxPortNameLength == 255, "kPortNameTooLong must name kMaxPortNameLength");

}  // namespace telvano
