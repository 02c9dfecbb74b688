/*
 * Builds the port list from two separate looks at the system: the registry's serial map decides
 * which ports are listed, and the device manager's Ports class supplies their descriptions.
 * ComPortChoices joins the two by exact port name, so a friendly name without a map entry is
 * dropped, while a map entry without a friendly name stays with an empty description. A source
 * that cannot be opened gives an empty container, not an error.
 */
#include "serial/port_probe.h"

#include <algorithm>
#include <cctype>

#include "serial/win32_calls.h"
// After windows.h, which SetupAPI needs first; initguid.h makes the class
// GUID defined here rather than looked for in a library.
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>

namespace telvano {

namespace {

// COM3 -> 3; names of another form sort after every COM port, by name.
unsigned long ComNumber(const std::string& name) {
  if (name.size() < 4 || name.compare(0, 3, "COM") != 0) return ~0ul;
  unsigned long n = 0;
  for (std::size_t i = 3; i < name.size(); ++i) {
    // At most ten digits (indices 3 to 12) are read; a longer tail, or one with a non-digit, sorts
    // the whole name last.
    if (!std::isdigit(static_cast<unsigned char>(name[i])) || i > 12) return ~0ul;
    n = n * 10 + static_cast<unsigned long>(name[i] - '0');
  }
  return n;
}

std::vector<std::string> SerialMapNames() {
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return names;
  }
  for (DWORD i = 0;; ++i) {
    char value[256];
    // The call overwrites both lengths with what it stored, so they are set afresh on each turn.
    DWORD valueLength = sizeof value;
    BYTE data[256];
    // One byte is held back for the terminator written at data[dataLength], since a registry
    // string may be stored without one.
    DWORD dataLength = sizeof data - 1;
    DWORD type = 0;
    const LONG r = ::RegEnumValueA(key, i, value, &valueLength, nullptr, &type, data, &dataLength);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS || type != REG_SZ) continue;
    data[dataLength] = 0;
    names.emplace_back(reinterpret_cast<const char*>(data));
    while (!names.back().empty() && names.back().back() == '\0') names.back().pop_back();
  }
  ::RegCloseKey(key);
  return names;
}

// The friendly names of the present ports of the "Ports" class, by the port
// name their device key holds.
std::map<std::string, std::string> FriendlyNames() {
  std::map<std::string, std::string> names;
  HDEVINFO set = ::SetupDiGetClassDevsA(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return names;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD i = 0; ::SetupDiEnumDeviceInfo(set, i, &device); ++i) {
    HKEY key = ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) continue;
    char port[64] = {};
    // The zeroed buffer and the byte held back keep the name terminated however the registry
    // stored it.
    DWORD portLength = sizeof port - 1;
    DWORD type = 0;
    const bool named = ::RegQueryValueExA(key, "PortName", nullptr, &type,
                                          reinterpret_cast<BYTE*>(port), &portLength) ==
                           ERROR_SUCCESS &&
                       type == REG_SZ;
    ::RegCloseKey(key);
    if (!named) continue;
    char friendly[256] = {};
    if (::SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_FRIENDLYNAME, nullptr,
                                            reinterpret_cast<BYTE*>(friendly),
                                            sizeof friendly - 1, nullptr)) {
      names[port] = friendly;
    }
  }
  ::SetupDiDestroyDeviceInfoList(set);
  return names;
}

}  // namespace

std::vector<PortChoice> ComPortChoices(std::vector<std::string> names,
                                       const std::map<std::string, std::string>& friendlyNames) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // Equal numbers fall back to the name, which puts identical names side by side, as the
    // std::unique below needs.
    const unsigned long na = ComNumber(a), nb = ComNumber(b);
    return na != nb ? na < nb : a < b;
  });
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<PortChoice> choices;
  for (const std::string& name : names) {
    std::string description;
    if (auto it = friendlyNames.find(name); it != friendlyNames.end()) {
      description = it->second;
      const std::string own = " (" + name + ")";
      // "USB Serial Port (COM3)" has 22 characters and " (COM3)" 7, so 15 remain: "USB Serial
      // Port". A description that is nothing but the suffix is kept, rather than cut to empty.
      if (description.size() > own.size() &&
          description.compare(description.size() - own.size(), own.size(), own) == 0) {
        description.resize(description.size() - own.size());
      }
    }
    choices.push_back({name, description});
  }
  return choices;
}

std::vector<PortChoice> ListPortChoices() { return ComPortChoices(SerialMapNames(), FriendlyNames()); }

}  // namespace telvano
