/*
 * Turns the table's notation for SysEx bytes into a list of typed places and uses that list in
 * three ways. Parse() checks each word and records whether a channel or device place occurs. From
 * the result, hexForChannel() writes a request for one channel, matchesStartOf() compares a header
 * with received data, and text() gives the notation back.
 */
#include "synths/byte_pattern.h"

#include <cstdio>

#include "sysex/hex_bytes.h"

namespace telvano {

namespace {

std::string Hex(uint8_t b) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", b);
  return text;
}

}  // namespace

// Reads word by word, split at spaces and tabs, and stops at the first bad one; `why` names it by
// its number, counted from 1, and is left alone on success.
std::optional<BytePattern> BytePattern::Parse(std::string_view text, Use use, std::string& why) {
  BytePattern pattern;
  std::size_t i = 0;
  int number = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    const std::string_view word = text.substr(i, end - i);
    i = end;
    ++number;
    const std::string place = "byte " + std::to_string(number) + " (" + std::string(word) + ")";
    if (word.size() != 2) {
      why = place + " is not two digits";
      return std::nullopt;
    }
    Byte b;
    const auto high = HexDigitValue(word[0]);
    // Must come before the hex case, where "dd" would read as the byte DDh; that byte has to be
    // written with a capital, as "DD".
    if (word == "dd") {
      b.kind = Byte::Kind::Device;
      pattern.usesDevice_ = true;
    } else if (word == "??") {
      if (use != Use::Request) {
        why = place + ": a checksum stands only in a request";
        return std::nullopt;
      }
      b.kind = Byte::Kind::Checksum;
    } else if (word == "..") {
      if (use != Use::Header) {
        why = place + ": any byte (..) stands only in a header";
        return std::nullopt;
      }
      b.kind = Byte::Kind::Any;
    } else if (high && word[1] == 'n') {
      // A higher digit would set the top bit and make a status byte. "2n" is kept as 20h, with the
      // low four bits free for the channel.
      if (*high > 7) {
        why = place + ": a channel goes into a data byte (0n to 7n)";
        return std::nullopt;
      }
      b.kind = Byte::Kind::ChannelNibble;
      b.value = static_cast<uint8_t>(*high << 4);
      pattern.usesChannel_ = true;
    } else {
      const auto low = HexDigitValue(word[1]);
      if (!high || !low) {
        why = place + " is not hex";
        return std::nullopt;
      }
      b.value = static_cast<uint8_t>(*high << 4 | *low);
    }
    pattern.bytes_.push_back(b);
  }
  // The first place must be a fixed F0; this also refuses an empty text.
  if (pattern.bytes_.empty() || pattern.bytes_.front().kind != Byte::Kind::Fixed ||
      pattern.bytes_.front().value != 0xF0) {
    why = "it must begin with F0";
    return std::nullopt;
  }
  return pattern;
}

std::string BytePattern::hexForChannel(int channel) const {
  // Channels 1 to 16 become 0 to 15, so channel 3 turns "2n" into 22 and "dd" into 02.
  const auto low = static_cast<uint8_t>((channel - 1) & 0x0F);
  std::string text;
  for (const Byte& b : bytes_) {
    if (!text.empty()) text += ' ';
    switch (b.kind) {
      case Byte::Kind::Fixed: text += Hex(b.value); break;
      case Byte::Kind::ChannelNibble: text += Hex(static_cast<uint8_t>(b.value | low)); break;
      case Byte::Kind::Device: text += Hex(low); break;
      case Byte::Kind::Checksum: text += "??"; break;
      case Byte::Kind::Any: text += "00"; break;
    }
  }
  return text;
}

bool BytePattern::matchesStartOf(const uint8_t* data, std::size_t length) const {
  // Data shorter than the pattern cannot match, and the loop may then index it freely.
  if (length < bytes_.size()) return false;
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    const Byte& b = bytes_[i];
    switch (b.kind) {
      case Byte::Kind::Fixed:
        if (data[i] != b.value) return false;
        break;
      case Byte::Kind::ChannelNibble:
        if ((data[i] & 0xF0) != b.value) return false;
        break;
      case Byte::Kind::Device:
      case Byte::Kind::Any:
        // Only data bytes fit here, so F7 or another status byte ends the match.
        if (data[i] >= 0x80) return false;
        break;
      case Byte::Kind::Checksum: return false;
    }
  }
  return true;
}

std::string BytePattern::text() const {
  std::string text;
  for (const Byte& b : bytes_) {
    if (!text.empty()) text += ' ';
    switch (b.kind) {
      case Byte::Kind::Fixed: text += Hex(b.value); break;
      case Byte::Kind::ChannelNibble: text += Hex(b.value).substr(0, 1) + "n"; break;
      case Byte::Kind::Device: text += "dd"; break;
      case Byte::Kind::Checksum: text += "??"; break;
      case Byte::Kind::Any: text += ".."; break;
    }
  }
  return text;
}

}  // namespace telvano
