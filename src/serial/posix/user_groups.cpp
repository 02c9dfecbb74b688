#include "serial/user_groups.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace telvano {

std::vector<gid_t> CurrentUserGroups() {
  std::vector<gid_t> groups;
  const int count = getgroups(0, nullptr);
  if (count > 0) {
    groups.resize(static_cast<std::size_t>(count));
    const int got = getgroups(count, groups.data());
    groups.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  // The effective group may be missing from the supplementary list.
  groups.push_back(getegid());
  return groups;
}

DeviceGroup LookUpDeviceGroup(const std::string& path, const std::vector<gid_t>& userGroups) {
  DeviceGroup out;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return out;
  out.known = true;
  // getgrgid_r with a buffer that grows: group entries with many members do
  // not fit a small one.
  std::vector<char> buffer(1024);
  group entry {};
  group* found = nullptr;
  while (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  out.name = found ? found->gr_name : std::to_string(st.st_gid);
  out.member = std::find(userGroups.begin(), userGroups.end(), st.st_gid) != userGroups.end();
  return out;
}

DeviceGroup PortDeviceGroup(const std::string& path) {
  return LookUpDeviceGroup(path, CurrentUserGroups());
}

}  // namespace telvano
