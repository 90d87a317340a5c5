// The DSZ command words and the delivery log line.
#include "door/download_menu.h"

#include <gtest/gtest.h>

namespace dalwick::door {
namespace {

// Both builders are compared as whole values, so a change in word order, spacing or date layout
// fails.
TEST(DszCommand, PortNumberCommandWordAndThePathAsOneWord) {
  EXPECT_EQ(DszCommand("DSZ", 2, "sz", "C:\\REG\\KEY.ZIP"),
            (std::vector<std::string>{"DSZ", "port", "2", "sz", "C:\\REG\\KEY.ZIP"}));
  EXPECT_EQ(DszCommand("/opt/dszlrz", 1, "sx", "/srv/a b; rm -rf ~"),
            (std::vector<std::string>{"/opt/dszlrz", "port", "1", "sx", "/srv/a b; rm -rf ~"}));
}

TEST(DeliveryLogLine, AsTheLogHoldsIt) {
  // Month 3 and day 7 differ, so 03-07-1994 pins month before day, with both padded to two digits.
  EXPECT_EQ(DeliveryLogLine("Mary Jones", "C:\\REG\\KEY.ZIP", {1994, 3, 7, 21, 5, 33, 0}),
            "Mary Jones Downloaded C:\\REG\\KEY.ZIP On 03-07-1994 At 21:05:33.\r\n");
}

}  // namespace
}  // namespace dalwick::door
