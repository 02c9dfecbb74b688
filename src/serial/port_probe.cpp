/*
 * Scans the device directory for serial port names and tells whether a given name is among them.
 * Each name is split into family and number, which both filter the entries and order the list. The
 * ttyS entries must also pass the check given to the constructor, by default a kernel query
 * through sysfs or ioctl. The availability test resolves links, then scans afresh, so no result is
 * kept between calls.
 */
#include "serial/port_probe.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// In the order the list shows them.
constexpr std::string_view kFamilies[] = {"ttyUSB", "ttyACM", "ttyS"};
constexpr int kFamilyCount = static_cast<int>(std::size(kFamilies));

struct PortName {
  int family = kFamilyCount;  // kFamilyCount: not a serial port name
  unsigned long number = 0;
};

PortName Classify(std::string_view name) {
  for (int f = 0; f < kFamilyCount; ++f) {
    const std::string_view prefix = kFamilies[f];
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view digits = name.substr(prefix.size());
    // Nine digits at most keep std::stoul in range: 999999999 fits even 32 bits, so it cannot
    // throw.
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    return {f, std::stoul(std::string(digits))};
  }
  return {};
}

// Needs a classified name: kFamilyCount as family would index past the array.
bool IsUart(const PortName& p) { return kFamilies[p.family] == "ttyS"; }

}  // namespace

bool SystemUartAnswers(const std::string& name) {
  std::ifstream sysfs("/sys/class/tty/" + name + "/type");
  int type = PORT_UNKNOWN;
  if (sysfs >> type) return type != PORT_UNKNOWN;

  const std::string path = "/dev/" + name;
  // O_NONBLOCK keeps the open from waiting for a carrier, O_NOCTTY keeps the port from becoming
  // the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // Held exclusively by another program: a port that is in use is present.
  if (fd < 0) return errno == EBUSY;
  serial_struct info{};
  const bool real = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
  ::close(fd);
  return real;
}

PortProbe::PortProbe() : PortProbe("/dev", &SystemUartAnswers) {}

PortProbe::PortProbe(std::string devDirectory, UartCheck uartAnswers)
    : dev_directory_(std::move(devDirectory)), uart_answers_(std::move(uartAnswers)) {}

std::vector<std::string> PortProbe::present_ports() const {
  struct Found {
    PortName key;
    std::string name;
  };
  std::vector<Found> found;
  std::error_code ec;
  // An error ends the loop without an exception; a missing directory thus gives an empty list.
  for (fs::directory_iterator it(dev_directory_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    const PortName key = Classify(name);
    if (key.family == kFamilyCount) continue;
    // Only ttyS names cost a UART check; without a check function they are all left out.
    if (IsUart(key) && !(uart_answers_ && uart_answers_(name))) continue;
    found.push_back({key, std::move(name)});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.key.family != b.key.family ? a.key.family < b.key.family : a.key.number < b.key.number;
  });
  std::vector<std::string> names;
  names.reserve(found.size());
  for (auto& f : found) names.push_back(std::move(f.name));
  return names;
}

bool PortProbe::is_available(const std::string& portName) const {
  if (portName.empty()) return false;
  fs::path path = portName.front() == '/' ? fs::path(portName) : fs::path(dev_directory_) / portName;
  std::error_code ec;
  // Follow links such as /dev/serial/by-id/... to the device they name.
  const fs::path resolved = fs::weakly_canonical(path, ec);
  if (!ec) path = resolved;
  // Resolved like the port's path, so the two still compare equal when the device directory is
  // itself reached through a link.
  const fs::path directory = fs::weakly_canonical(dev_directory_, ec);
  if (ec || path.parent_path() != directory) return false;
  const std::vector<std::string> present = present_ports();
  return std::find(present.begin(), present.end(), path.filename().string()) != present.end();
}

std::vector<std::string> ListSerialPorts() { return PortProbe().present_ports(); }

bool IsPortAvailable(const std::string& portName) { return PortProbe().is_available(portName); }
