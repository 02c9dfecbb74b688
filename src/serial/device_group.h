#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace telvano {

// The group that owns a device node, as far as the user's access to it goes.
struct DeviceGroup {
  bool known = false;   // the node could be examined
  std::string name;     // the group's name, or its number when it has none
  bool member = false;  // the user is in that group
};

// The groups the running user is in: the effective group and the
// supplementary ones.
std::vector<gid_t> CurrentUserGroups();

// The group of the node at `path` and whether one of `userGroups` is it.
// Serial devices are usually group-writable for one group (dialout on Debian
// and Ubuntu, uucp elsewhere), which is the group a user must join.
DeviceGroup LookUpDeviceGroup(const std::string& path, const std::vector<gid_t>& userGroups);

}  // namespace telvano
