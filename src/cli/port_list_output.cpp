/*
 * Formats the port list as tab-separated lines or as a JSON array; an empty list gives empty text
 * or "[]".
 */
#include "cli/port_list_output.h"

#include "cli/json_text.h"

namespace telvano {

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
    // The separator precedes each entry, so no comma follows the last one, which JSON forbids.
    out += i == 0 ? "\n  " : ",\n  ";
    out += "{\"name\": " + JsonString(ports[i].name) +
           ", \"description\": " + JsonString(ports[i].description) + "}";
  }
  out += ports.empty() ? "]\n" : "\n]\n";
  return out;
}

}  // namespace telvano
