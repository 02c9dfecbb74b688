// The Identity Reply read from what came back: the maker, family, model and
// version of the facts' own examples, and what is not such a reply.
#include "sysex/identity_reply.h"

#include <gtest/gtest.h>

#include <vector>

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;

TEST(IdentityReply, TheKorgM1sReplyWithAOneByteMakerId) {
  const Bytes reply = {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x42, 0x19, 0x00, 0x08, 0x00, 0x07, 0x01, 0x01, 0x00, 0xF7};
  const auto read = FindIdentityReply(reply.data(), reply.size());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->device, 0x00);
  EXPECT_EQ(ManufacturerLabel(read->maker), "Korg 42h");
  EXPECT_EQ(read->family, (std::array<uint8_t, 2>{0x19, 0x00}));
  EXPECT_EQ(read->model, (std::array<uint8_t, 2>{0x08, 0x00}));
  EXPECT_EQ(read->version, (std::array<uint8_t, 4>{0x07, 0x01, 0x01, 0x00}));
  EXPECT_EQ(read->code(), (Bytes{0x42, 0x19, 0x00, 0x08, 0x00}));
}

TEST(IdentityReply, AnAlesisReplyWithAThreeByteMakerIdAfterOtherMessages) {
  const Bytes bytes = {0xF0, 0x43, 0x10, 0xF7,  // another message first
                       0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x00, 0x00, 0x0E, 0x0E, 0x00, 0x03, 0x00,
                       0x01, 0x02, 0x03, 0x04, 0xF7};
  const auto read = FindIdentityReply(bytes.data(), bytes.size());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->maker.length, 3);
  EXPECT_EQ(read->code(), (Bytes{0x00, 0x00, 0x0E, 0x0E, 0x00, 0x03, 0x00}));
  EXPECT_EQ(read->version, (std::array<uint8_t, 4>{0x01, 0x02, 0x03, 0x04}));
}

TEST(IdentityReply, WhatIsNotAReplyGivesNone) {
  const std::vector<Bytes> cases = {
      // The request itself, which a converter may echo.
      {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7},
      // One byte short of a version.
      {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x42, 0x19, 0x00, 0x08, 0x00, 0x07, 0x01, 0x01, 0xF7},
      // A 3-byte maker ID in a reply sized for one.
      {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x00, 0x19, 0x00, 0x08, 0x00, 0x07, 0x01, 0x01, 0x00, 0xF7},
      // Cut short: no F7.
      {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x42, 0x19, 0x00, 0x08, 0x00, 0x07, 0x01, 0x01, 0x00},
  };
  for (const Bytes& bytes : cases) {
    EXPECT_FALSE(FindIdentityReply(bytes.data(), bytes.size())) << ::testing::PrintToString(bytes);
  }
}

}  // namespace

}  // namespace telvano
