#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telvano {

// What the text typed beside "Send test" asks to send. A text made of hex
// bytes alone (either case) that begins with F0 and ends with F7 is meant as
// SysEx: a dump request, say, which reaches the synthesizer only as those
// bytes. Blanks separate bytes: a lone digit is a byte of its own ("6" is
// 06), a longer word is read as pairs ("2009F7"), and one with an odd number
// of digits is refused with its place rather than guessed at. Such a text is
// either sent as its bytes or refused with the reason; any other text goes
// out as its characters.
//
// "??" in place of a message's last byte before its F7 stands for its
// checksum, filled in with the sum the dump check uses (Roland requests and
// data sets; see sysex_checksums.h).
struct TypedMessages {
  enum class Kind { Text, SysEx, Refused };
  Kind kind = Kind::Text;
  std::vector<uint8_t> bytes;  // SysEx: the messages, checksums filled in
  std::string reason;          // Refused: why, as a phrase for the log
};

TypedMessages ReadTypedMessages(std::string_view text);

}  // namespace telvano
