#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sysex/manufacturer_ids.h"

namespace telvano {

// The universal Identity Request to every device (7F): F0 7E 7F 06 01 F7.
inline constexpr std::array<uint8_t, 6> kIdentityRequest = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

// What an instrument says of itself in its Identity Reply:
// F0 7E dd 06 02 <maker ID, 1 or 3 bytes> <family, 2 bytes> <model, 2 bytes>
// <version, 4 bytes> F7 (15 bytes, or 17 with a 3-byte maker ID). Family and
// model stand least significant byte first.
struct IdentityReply {
  uint8_t device = 0;
  ManufacturerId maker;
  std::array<uint8_t, 2> family{};
  std::array<uint8_t, 2> model{};
  std::array<uint8_t, 4> version{};

  // Maker ID, family and model, as they stand in the reply: what the
  // instrument table keeps to know the instrument by.
  std::vector<uint8_t> code() const;
};

// The first Identity Reply among the bytes (other messages before it are
// passed over); nullopt when there is none.
std::optional<IdentityReply> FindIdentityReply(const uint8_t* data, std::size_t length);

}  // namespace telvano
