/*
 * Finds serial ports by scanning a device folder and describes USB ones from sysfs. present_ports
 * filters and sorts the kernel names, and port_choices puts the by-id links to those ports ahead
 * of the plain names. Both kinds of entry take their product and maker text from usb_names. A
 * folder that cannot be read ends its scan without an error, leaving what was found so far.
 */
#include "serial/port_probe.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "serial/device_path.h"

namespace telvano {

namespace fs = std::filesystem;

namespace {

// In the order the list shows them.
constexpr std::string_view kFamilies[] = {"ttyUSB", "ttyACM", "ttyS"};
constexpr int kFamilyCount = static_cast<int>(std::size(kFamilies));

struct PortName {
  int family = kFamilyCount;  // kFamilyCount: not a serial port name
  unsigned long number = 0;
};

// Accepts a known prefix followed by digits alone: "ttyUSB12" gives family 0, number 12, while
// "ttyS" and "ttyS0a" give the default, kFamilyCount.
PortName Classify(std::string_view name) {
  for (int f = 0; f < kFamilyCount; ++f) {
    const std::string_view prefix = kFamilies[f];
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view digits = name.substr(prefix.size());
    // Nine digits at most keep std::stoul in range, even where unsigned long has 32 bits; a longer
    // number would make it throw.
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    return {f, std::stoul(std::string(digits))};
  }
  return {};
}

// Needs a classified name: the default family, kFamilyCount, would index past the end of
// kFamilies. present_ports drops such names first.
bool IsUart(const PortName& p) { return kFamilies[p.family] == "ttyS"; }

// The first line of a sysfs attribute, without the blanks around it.
std::string ReadAttribute(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

// Whether a by-id name already says `words`: udev writes blanks there as
// underscores, and makers' strings differ in case.
bool NameHolds(std::string name, std::string words) {
  auto fold = [](std::string& text) {
    for (char& c : text) {
      c = (c == ' ') ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  };
  fold(name);
  fold(words);
  // Empty words are found in any name, so callers test for an empty product or maker before they
  // ask.
  return name.find(words) != std::string::npos;
}

std::string Joined(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + ", " + second;
}

}  // namespace

bool SystemUartAnswers(const std::string& name) {
  std::ifstream sysfs("/sys/class/tty/" + name + "/type");
  int type = PORT_UNKNOWN;
  // When sysfs gives the type, the port need not be opened, which could raise its modem lines.
  if (sysfs >> type) return type != PORT_UNKNOWN;

  const std::string path = DevicePathOf(name);
  // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
  // becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // Held exclusively by another program: a port that is in use is present.
  if (fd < 0) return errno == EBUSY;
  serial_struct info{};
  // A ttyS node can exist with no chip behind it; the driver then reports PORT_UNKNOWN.
  const bool real = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
  ::close(fd);
  return real;
}

PortProbe::PortProbe() : PortProbe("/dev", "/sys", &SystemUartAnswers) {}

// The empty sysfs folder makes usb_names return nothing, so ports are listed without descriptions.
PortProbe::PortProbe(std::string devDirectory, UartCheck uartAnswers)
    : PortProbe(std::move(devDirectory), std::string(), std::move(uartAnswers)) {}

PortProbe::PortProbe(std::string devDirectory, std::string sysDirectory, UartCheck uartAnswers)
    : dev_directory_(std::move(devDirectory)),
      sys_directory_(std::move(sysDirectory)),
      uart_answers_(std::move(uartAnswers)) {}

std::vector<std::string> PortProbe::present_ports() const {
  struct Found {
    PortName key;
    std::string name;
  };
  std::vector<Found> found;
  std::error_code ec;
  for (fs::directory_iterator it(dev_directory_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    const PortName key = Classify(name);
    if (key.family == kFamilyCount) continue;
    // Only ttyS names are put to the check. An empty check counts as no answer and drops them all.
    if (IsUart(key) && !(uart_answers_ && uart_answers_(name))) continue;
    found.push_back({key, std::move(name)});
  }
  // Compares the numbers as numbers, so ttyUSB2 comes before ttyUSB10, which a sort by text would
  // reverse.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.key.family != b.key.family ? a.key.family < b.key.family : a.key.number < b.key.number;
  });
  std::vector<std::string> names;
  names.reserve(found.size());
  for (auto& f : found) names.push_back(std::move(f.name));
  return names;
}

std::string PortProbe::usb_description(const std::string& kernelName) const {
  const UsbNames names = usb_names(kernelName);
  if (names.product.empty()) return names.maker;
  if (names.maker.empty() || NameHolds(names.product, names.maker)) return names.product;
  return names.product + " (" + names.maker + ")";
}

PortProbe::UsbNames PortProbe::usb_names(const std::string& kernelName) const {
  if (sys_directory_.empty()) return {};
  std::error_code ec;
  // The device path below is resolved through its links, so the root must be resolved too, or the
  // two could not be compared.
  const fs::path sysReal = fs::canonical(sys_directory_, ec);
  if (ec) return {};
  // device leads to the usb-serial port or to the USB interface; the USB
  // device itself, which holds "product", is one or two folders up. The
  // walk stays inside sysfs.
  fs::path dir = fs::canonical(fs::path(sys_directory_) / "class/tty" / kernelName / "device", ec);
  if (ec) return {};
  const auto inSys = [&sysReal](const fs::path& p) {
    const auto [end, at] = std::mismatch(sysReal.begin(), sysReal.end(), p.begin(), p.end());
    // The comparison goes by whole path components, so "/sysother" is not taken as inside "/sys".
    // The root itself does not count, which ends the walk there.
    return end == sysReal.end() && p != sysReal;
  };
  // Looks in the starting folder and at most three parents. From an interface folder
  // "1-2/1-2:1.0", one step up reaches "1-2", where the product is.
  for (int up = 0; up < 4 && inSys(dir); ++up, dir = dir.parent_path()) {
    if (!fs::exists(dir / "product", ec)) continue;
    return {ReadAttribute(dir / "product"), ReadAttribute(dir / "manufacturer")};
  }
  return {};
}

std::vector<PortChoice> PortProbe::port_choices() const {
  const std::vector<std::string> present = present_ports();
  std::vector<PortChoice> choices;

  const fs::path byId = fs::path(dev_directory_) / "serial/by-id";
  std::error_code ec;
  const fs::path devReal = fs::weakly_canonical(dev_directory_, ec);
  std::vector<PortChoice> links;
  for (fs::directory_iterator it(byId, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code linkError;
    const fs::path target = fs::canonical(it->path(), linkError);
    // Resolved targets are compared with the resolved device folder, so a dangling link or one
    // that leads elsewhere is skipped.
    if (linkError || target.parent_path() != devReal) continue;
    const std::string kernelName = target.filename().string();
    if (std::find(present.begin(), present.end(), kernelName) == present.end()) continue;
    const std::string linkName = it->path().filename().string();
    const UsbNames usb = usb_names(kernelName);
    std::string product;
    // A link name that already holds the product needs no second mention, and Joined then leaves
    // the kernel name alone. Without a product, usb_description can still give the maker.
    if (usb.product.empty() || !NameHolds(linkName, usb.product)) product = usb_description(kernelName);
    // The path as it will be opened and stored: under the real /dev.
    links.push_back({(fs::path(dev_directory_) / "serial/by-id" / linkName).string(),
                     Joined(kernelName, product)});
  }
  // Directory order is unspecified; sorting keeps the list the same from one call to the next.
  std::sort(links.begin(), links.end(),
            [](const PortChoice& a, const PortChoice& b) { return a.name < b.name; });
  choices = std::move(links);

  // A port with a by-id link appears a second time here, under its kernel name, so either can be
  // chosen.
  for (const std::string& name : present) choices.push_back({name, usb_description(name)});
  return choices;
}

std::vector<PortChoice> ListPortChoices() { return PortProbe().port_choices(); }

}  // namespace telvano
