#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace telvano {

// The lines of the log pane, stored compactly: every text back to back in one
// byte arena and, per line, where it starts. A dump adds a short progress line
// (" > 1024 ") for every chunk it receives, close to 190,000 of them for a full
// memory, and every one is kept; a text document would spend some hundred bytes
// on each (a block, its layout and format), this spends the text and 4 bytes.
//
// The texts are UTF-8 as the logic hands them over (nearly all plain ASCII).
class LogLines {
 public:
  void add(std::string_view text);
  // Drops every line and gives the memory back: a pane cleared after a dump
  // should not keep that dump's size for the rest of the session.
  void clear();

  std::size_t size() const { return starts_.size(); }
  std::string_view at(std::size_t index) const;

  // Bytes reserved by the store, for the memory figures.
  std::size_t capacityBytes() const {
    return bytes_.capacity() + starts_.capacity() * sizeof(uint32_t);
  }

 private:
  std::vector<char> bytes_;
  std::vector<uint32_t> starts_;
};

}  // namespace telvano
