// The text typed beside "Send test": SysEx messages typed in hex go out as
// their bytes, with a Roland checksum filled in for "??"; a text that is
// meant as SysEx but cannot be sent is refused with its reason; anything else
// stays text.
#include "sysex/typed_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telvano {

namespace {

using Bytes = std::vector<uint8_t>;
using Kind = TypedMessages::Kind;

struct TypedCase {
  const char* name;
  const char* text;
  Kind kind;
  Bytes bytes;         // SysEx
  const char* reason;  // Refused: a part of the reason
};

class TypedMessagesTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedMessagesTest, ReadsTheText) {
  const TypedCase& c = GetParam();
  const TypedMessages m = ReadTypedMessages(c.text);
  ASSERT_EQ(m.kind, c.kind) << m.reason;
  EXPECT_EQ(m.bytes, c.bytes);
  if (c.kind == Kind::Refused) {
    EXPECT_NE(m.reason.find(c.reason), std::string::npos) << m.reason;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedMessagesTest,
    ::testing::Values(
        TypedCase{"Request", "F0 43 20 09 F7", Kind::SysEx, {0xF0, 0x43, 0x20, 0x09, 0xF7}, ""},
        TypedCase{"BlanksAnywhereAndLowerCase", " f043 2009f7 ", Kind::SysEx,
                  {0xF0, 0x43, 0x20, 0x09, 0xF7}, ""},
        TypedCase{"TwoMessages", "F0 43 20 09 F7 F0 43 20 00 F7", Kind::SysEx,
                  {0xF0, 0x43, 0x20, 0x09, 0xF7, 0xF0, 0x43, 0x20, 0x00, 0xF7}, ""},
        // Address 40 00 7F, data 00: the sum of the body is 0 modulo 128
        // only with 41.
        TypedCase{"RolandDataSetChecksumFilled", "F0 41 10 42 12 40 00 7F 00 ?? F7", Kind::SysEx,
                  {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, ""},
        TypedCase{"RolandRequestChecksumFilled", "F0 41 10 42 11 40 00 7F 00 00 00 00 01 ?? F7",
                  Kind::SysEx,
                  {0xF0, 0x41, 0x10, 0x42, 0x11, 0x40, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x01,
                   0x40, 0xF7},
                  ""},
        TypedCase{"LongRolandModelId", "F0 41 10 00 00 3B 11 01 00 00 00 00 00 01 00 ??F7",
                  Kind::SysEx,
                  {0xF0, 0x41, 0x10, 0x00, 0x00, 0x3B, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                   0x01, 0x00, 0x7E, 0xF7},
                  ""},
        TypedCase{"PlainText", "hello", Kind::Text, {}, ""},
        TypedCase{"HexWithoutTheEnd", "F0 43 20 09", Kind::Text, {}, ""},
        TypedCase{"HexWithoutTheStart", "43 20 09 F7", Kind::Text, {}, ""},
        // Blanks separate bytes: a lone digit is a byte of its own, never
        // the half of one beside it.
        TypedCase{"LoneDigitIsAByte", "F0 4 F7", Kind::SysEx, {0xF0, 0x04, 0xF7}, ""},
        TypedCase{"LoneDigitsDoNotMerge", "F0 7E 7F 6 1 F7", Kind::SysEx,
                  {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, ""},
        TypedCase{"OddWordIsRefusedWithItsPlace", "F0 43 209 F7", Kind::Refused, {},
                  "word 3 has an odd number of hex digits"},
        TypedCase{"OddWithoutBlanks", "F0432F7", Kind::Text, {}, ""},
        TypedCase{"NotHex", "F0 4G F7", Kind::Text, {}, ""},
        TypedCase{"HalfAPlaceholder", "F0 41 ?1 F7", Kind::Text, {}, ""},
        TypedCase{"RealTimeInside", "F0 43 FE 20 09 F7", Kind::Refused, {}, "real-time byte FE"},
        TypedCase{"RealTimeBetween", "F0 43 20 09 F7 F8 F0 43 20 00 F7", Kind::Refused, {},
                  "real-time byte F8"},
        TypedCase{"CutShort", "F0 43 20 F0 09 F7", Kind::Refused, {}, "message 1 is cut short"},
        TypedCase{"ByteBetweenMessages", "F0 43 20 09 F7 12 F0 43 20 00 F7", Kind::Refused, {},
                  "byte 12 stands outside a message"},
        TypedCase{"StatusInside", "F0 43 20 90 F7", Kind::Refused, {}, "status byte 90 inside message 1"},
        TypedCase{"PlaceholderNotBeforeTheEnd", "F0 41 ?? 42 12 40 00 7F 00 41 F7", Kind::Refused, {},
                  "?? stands only for the checksum"},
        TypedCase{"PlaceholderWithoutAKnownChecksum", "F0 43 10 01 ?? F7", Kind::Refused, {},
                  "message 1 has no checksum"},
        TypedCase{"PlaceholderInTheSecondMessage", "F0 43 20 09 F7 F0 42 30 ?? F7", Kind::Refused,
                  {}, "message 2 has no checksum"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace telvano
