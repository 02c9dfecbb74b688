#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvano {

// A run of SysEx bytes as the instrument table writes it: two hex digits a
// byte, where a digit "n" stands for the channel (channel - 1, so "2n" is
// 20h to 2Fh), "dd" for the device number (channel - 1), "??" for a Roland
// checksum (requests only) and ".." for any byte (headers only).
class BytePattern {
 public:
  enum class Use { Request, Header };

  // nullopt, with the reason in `why`, for a text that is not such a run.
  static std::optional<BytePattern> Parse(std::string_view text, Use use, std::string& why);

  // The text for a channel of 1 to 16, as hex that ReadTypedMessages takes
  // ("??" left for it to fill in).
  std::string hexForChannel(int channel) const;
  // Whether `data` begins with these bytes; the channel and device places
  // take any value, as a file may come from any channel.
  bool matchesStartOf(const uint8_t* data, std::size_t length) const;

  bool usesChannel() const { return usesChannel_; }
  bool usesDevice() const { return usesDevice_; }
  std::size_t size() const { return bytes_.size(); }
  // As written in the table, in upper case ("F0 43 2n 09 F7").
  std::string text() const;

 private:
  struct Byte {
    enum class Kind { Fixed, ChannelNibble, Device, Checksum, Any };
    Kind kind = Kind::Fixed;
    uint8_t value = 0;  // Fixed: the byte; ChannelNibble: its high nibble
  };

  std::vector<Byte> bytes_;
  bool usesChannel_ = false;
  bool usesDevice_ = false;
};

}  // namespace telvano
