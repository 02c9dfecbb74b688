#include "sysex/typed_messages.h"

#include <cstdio>
#include <optional>

#include "sysex/hex_bytes.h"
#include "sysex/sysex_bytes.h"
#include "sysex/sysex_checksums.h"

namespace telvano {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One typed byte, or the placeholder of a checksum.
struct Typed {
  uint8_t value = 0;
  bool checksum = false;
};

// The bytes of the text, or nothing when it is not made of hex digits (and
// "??") alone. Blanks separate bytes: a word of one digit is a byte of its
// own ("6" is 06), a longer word is read as pairs. A longer word with an odd
// number of digits has no reading that is not a guess; `oddWord` then names
// its place (1 for the first word) and nothing is returned.
std::optional<std::vector<Typed>> TypedBytes(std::string_view text, int& oddWord) {
  oddWord = 0;
  std::vector<Typed> out;
  int number = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    const std::string_view word = text.substr(i, end - i);
    i = end;
    ++number;
    if (word.size() == 1) {
      const auto digit = HexDigitValue(word[0]);
      if (!digit) return std::nullopt;
      out.push_back({static_cast<uint8_t>(*digit), false});
      continue;
    }
    if (word.size() % 2 != 0) {
      for (char c : word) {
        if (!HexDigitValue(c)) return std::nullopt;
      }
      if (oddWord == 0) oddWord = number;
      continue;
    }
    for (std::size_t k = 0; k < word.size(); k += 2) {
      if (word[k] == '?' && word[k + 1] == '?') {
        out.push_back({0, true});
        continue;
      }
      const auto high = HexDigitValue(word[k]);
      const auto low = HexDigitValue(word[k + 1]);
      if (!high || !low) return std::nullopt;
      out.push_back({static_cast<uint8_t>(*high * 16 + *low), false});
    }
  }
  if (out.empty() && oddWord == 0) return std::nullopt;
  return out;
}

std::string Hex(uint8_t b) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", b);
  return text;
}

TypedMessages Refused(std::string reason) {
  TypedMessages m;
  m.kind = TypedMessages::Kind::Refused;
  m.reason = std::move(reason);
  return m;
}

// The checksum byte that the dump check finds correct for the message whose
// last byte before F7 is the checksum, or nothing when the check knows no
// checksum for it. Trying the 128 values asks the very rule the check uses.
std::optional<uint8_t> FillChecksum(std::vector<uint8_t>& message, std::size_t at) {
  for (int value = 0; value < 0x80; ++value) {
    message[at] = static_cast<uint8_t>(value);
    BlockChecksum check;
    check.start();
    for (std::size_t i = 1; i + 1 < message.size(); ++i) check.add(message[i]);
    if (check.finish() == BlockChecksum::Verdict::Correct) return message[at];
  }
  return std::nullopt;
}

}  // namespace

TypedMessages ReadTypedMessages(std::string_view text) {
  int oddWord = 0;
  const auto typed = TypedBytes(text, oddWord);
  // Meant as SysEx only when it reads as framed messages; anything else is
  // plain text.
  if (!typed || typed->empty() || typed->front().checksum || typed->front().value != kSysExStart ||
      typed->back().checksum || typed->back().value != kSysExEnd) {
    return {};
  }

  if (oddWord != 0) {
    return Refused("word " + std::to_string(oddWord) +
                   " has an odd number of hex digits (give each byte as two, or one alone)");
  }
  TypedMessages result;
  result.kind = TypedMessages::Kind::SysEx;
  std::vector<uint8_t> message;
  constexpr std::size_t kNoChecksum = static_cast<std::size_t>(-1);
  std::size_t checksumAt = kNoChecksum;  // where "??" stands in the message
  int number = 0;
  for (std::size_t i = 0; i < typed->size(); ++i) {
    const Typed& t = (*typed)[i];
    if (t.checksum) {
      // Only the byte before the message's F7 is a checksum.
      const bool beforeEnd = i + 1 < typed->size() && !(*typed)[i + 1].checksum &&
                             (*typed)[i + 1].value == kSysExEnd;
      if (message.empty() || !beforeEnd) return Refused("?? stands only for the checksum before an F7");
      checksumAt = message.size();
      message.push_back(0);
      continue;
    }
    const uint8_t b = t.value;
    if (IsRealTime(b)) return Refused("real-time byte " + Hex(b) + " inside the messages");
    if (message.empty()) {
      if (b != kSysExStart) return Refused("byte " + Hex(b) + " stands outside a message (F0 ... F7)");
      message.push_back(b);
      ++number;
      continue;
    }
    if (b == kSysExStart) {
      return Refused("message " + std::to_string(number) + " is cut short (F0 before its F7)");
    }
    if (b >= 0x80 && b != kSysExEnd) {
      return Refused("status byte " + Hex(b) + " inside message " + std::to_string(number));
    }
    message.push_back(b);
    if (b != kSysExEnd) continue;
    if (checksumAt != kNoChecksum && !FillChecksum(message, checksumAt)) {
      return Refused("message " + std::to_string(number) + " has no checksum the tool knows to fill in for ??");
    }
    result.bytes.insert(result.bytes.end(), message.begin(), message.end());
    message.clear();
    checksumAt = kNoChecksum;
  }
  return result;
}

}  // namespace telvano
