#include "cli/port_list_output.h"

#include <cstdio>

namespace {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;  // UTF-8 passes as it is
    }
  }
  return out + "\"";
}

}  // namespace

std::string PortListText(const std::vector<PortChoice>& ports) {
  std::string out;
  for (const PortChoice& port : ports) {
    out += port.name;
    if (!port.description.empty()) out += "\t" + port.description;
    out += '\n';
  }
  return out;
}

std::string PortListJson(const std::vector<PortChoice>& ports) {
  std::string out = "[";
  for (std::size_t i = 0; i < ports.size(); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    out += "{\"name\": " + JsonString(ports[i].name) +
           ", \"description\": " + JsonString(ports[i].description) + "}";
  }
  out += ports.empty() ? "]\n" : "\n]\n";
  return out;
}
