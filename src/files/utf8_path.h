#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace telvano {

// The tool keeps file names as UTF-8 text. std::filesystem takes a narrow
// string in the system's code page, which on Windows is not UTF-8 and loses
// every letter outside it; these go through char8_t instead, and are the
// same bytes on Linux.
std::filesystem::path Utf8Path(std::string_view text);
std::string Utf8Text(const std::filesystem::path& path);

}  // namespace telvano
