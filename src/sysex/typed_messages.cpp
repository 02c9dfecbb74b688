#include "sysex/typed_messages.h"

#include <cstdio>
#include <optional>

#include "sysex/sysex_bytes.h"
#include "sysex/sysex_checksums.h"

namespace telvano {

namespace {

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One typed byte, or the placeholder of a checksum.
struct Typed {
  uint8_t value = 0;
  bool checksum = false;
};

// The byte pairs of the text, or nothing when it is not made of them alone.
std::optional<std::vector<Typed>> BytePairs(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (!IsBlank(c)) digits.push_back(c);
  }
  if (digits.empty() || digits.size() % 2 != 0) return std::nullopt;
  std::vector<Typed> out;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    if (digits[i] == '?' && digits[i + 1] == '?') {
      out.push_back({0, true});
      continue;
    }
    const auto high = HexDigit(digits[i]);
    const auto low = HexDigit(digits[i + 1]);
    if (!high || !low) return std::nullopt;
    out.push_back({static_cast<uint8_t>(*high * 16 + *low), false});
  }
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
  const auto typed = BytePairs(text);
  // Meant as SysEx only when it reads as framed messages; anything else is
  // text, as it always was.
  if (!typed || typed->front().checksum || typed->front().value != kSysExStart ||
      typed->back().checksum || typed->back().value != kSysExEnd) {
    return {};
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
