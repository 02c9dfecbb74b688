#pragma once

#include <optional>
#include <string>

namespace telvano {

// The text, when it reads as SysEx typed in hex (the window's Send test
// rule, `??` checksums included); otherwise says why not and gives nothing.
std::optional<std::string> SysExOnly(const std::string& text, const std::string& refusedLead,
                                     const std::string& notSysEx);

}  // namespace telvano
