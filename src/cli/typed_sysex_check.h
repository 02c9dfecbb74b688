#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace telvano {

// The messages' bytes, when the text reads as SysEx typed in hex (the
// window's Send test rule, `??` checksums filled in); otherwise says why not
// and gives nothing.
std::optional<std::vector<uint8_t>> SysExOnly(const std::string& text,
                                              const std::string& refusedLead,
                                              const std::string& notSysEx);

}  // namespace telvano
