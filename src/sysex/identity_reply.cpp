/*
 * Finds the first Identity Reply in a run of bytes: FindIdentityReply cuts out messages from F0 to
 * F7, and ReadReply takes one apart if its header and its exact length fit.
 */
#include "sysex/identity_reply.h"

#include "sysex/sysex_bytes.h"

namespace telvano {

namespace {

constexpr uint8_t kNonRealTime = 0x7E;
constexpr uint8_t kGeneralInformation = 0x06;
constexpr uint8_t kIdentityReplyId = 0x02;

// One message from its F0 to its F7, read as a reply.
std::optional<IdentityReply> ReadReply(const uint8_t* m, std::size_t length) {
  if (length < 5 || m[1] != kNonRealTime || m[3] != kGeneralInformation || m[4] != kIdentityReplyId) {
    return std::nullopt;
  }
  IdentityReply reply;
  reply.device = m[2];
  std::size_t at = 5;
  // m[5] exists here: the message ends in F7, so an m[4] of 02 is not its last byte. The length
  // must then be 5 + 1 + 8 + 1 = 15, or 17 with a three-byte ID.
  reply.maker.length = m[at] == 0 ? 3 : 1;
  // Maker, family, model, version and the F7.
  if (length != at + reply.maker.length + 2 + 2 + 4 + 1) return std::nullopt;
  for (int i = 0; i < reply.maker.length; ++i) reply.maker.bytes[i] = m[at++];
  for (auto* part : {reply.family.data(), reply.model.data()}) {
    part[0] = m[at++];
    part[1] = m[at++];
  }
  for (uint8_t& b : reply.version) b = m[at++];
  return reply;
}

}  // namespace

std::vector<uint8_t> IdentityReply::code() const {
  std::vector<uint8_t> code(maker.bytes, maker.bytes + maker.length);
  code.insert(code.end(), family.begin(), family.end());
  code.insert(code.end(), model.begin(), model.end());
  return code;
}

std::optional<IdentityReply> FindIdentityReply(const uint8_t* data, std::size_t length) {
  // A start equal to `length` means no message is open, which keeps a stray F7 from being read as
  // an end.
  std::size_t start = length;
  for (std::size_t i = 0; i < length; ++i) {
    if (data[i] == kSysExStart) start = i;
    if (data[i] == kSysExEnd && start < i) {
      if (auto reply = ReadReply(data + start, i - start + 1)) return reply;
      start = length;
    }
  }
  return std::nullopt;
}

}  // namespace telvano
