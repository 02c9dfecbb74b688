/*
 * Pins the port name limit from both sides, 255 characters fitting and 256 not, and the exact
 * message for a longer name.
 */
#include <gtest/gtest.h>

#include "files/port_name.h"

namespace telvano {

namespace {

TEST(PortName, FitsUpToItsCapacityAndNoFurther) {
  EXPECT_TRUE(PortNameFits(""));
  EXPECT_TRUE(PortNameFits(std::string(255, 'x')));
  EXPECT_FALSE(PortNameFits(std::string(256, 'x')));
}

TEST(PortName, TooLongLineSaysHowLongAndWhatFits) {
  EXPECT_EQ(PortNameTooLongLine(std::string(300, 'x')),
            " Port name too long: 300 characters, at most 255 ");
}

}  // namespace

}  // namespace telvano
