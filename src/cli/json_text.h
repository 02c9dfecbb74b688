#pragma once

#include <string>

namespace telvano {

// The text as a JSON string, quotes included: quotes, backslashes and
// control characters escaped, UTF-8 passed as it is.
std::string JsonString(const std::string& text);

}  // namespace telvano
