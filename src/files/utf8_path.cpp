/*
 * Copies bytes unchanged between char and char8_t strings; std::filesystem::path does any
 * conversion to its native form.
 */
#include "files/utf8_path.h"

namespace telvano {

std::filesystem::path Utf8Path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace telvano
