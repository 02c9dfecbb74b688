#pragma once

#include <string>

namespace telvano {

// The group that owns a device node, as far as the user's access to it goes.
// Serial devices are usually group-writable for one group (dialout on Debian
// and Ubuntu, uucp elsewhere), which is the group a user must join. Systems
// without such groups know none.
struct DeviceGroup {
  bool known = false;   // the node could be examined
  std::string name;     // the group's name, or its number when it has none
  bool member = false;  // the user is in that group
};

// The group of the device at `path`, and whether the running user is in it.
DeviceGroup PortDeviceGroup(const std::string& path);

}  // namespace telvano
