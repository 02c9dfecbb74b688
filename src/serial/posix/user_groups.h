#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "serial/device_group.h"

namespace telvano {

// The groups the running user is in: the effective group and the
// supplementary ones.
std::vector<gid_t> CurrentUserGroups();

// The group of the node at `path` and whether one of `userGroups` is it.
DeviceGroup LookUpDeviceGroup(const std::string& path, const std::vector<gid_t>& userGroups);

}  // namespace telvano
