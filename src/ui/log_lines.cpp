/*
 * Appends texts to one arena and finds a line's end from the next line's start.
 */
#include "ui/log_lines.h"

namespace telvano {

void LogLines::add(std::string_view text) {
  starts_.push_back(static_cast<uint32_t>(bytes_.size()));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void LogLines::clear() {
  // Swapping with an empty temporary frees the buffer; vector's clear() would keep its capacity.
  std::vector<char>().swap(bytes_);
  std::vector<uint32_t>().swap(starts_);
}

std::string_view LogLines::at(std::size_t index) const {
  const std::size_t begin = starts_[index];
  const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : bytes_.size();
  return {bytes_.data() + begin, end - begin};
}

}  // namespace telvano
