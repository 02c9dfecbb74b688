#include "serial/device_group.h"

namespace telvano {

// Windows gives COM ports to whoever opens them first; there is no group to
// join.
DeviceGroup PortDeviceGroup(const std::string&) { return {}; }

}  // namespace telvano
