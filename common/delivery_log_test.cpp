// The delivery log's line written and read back, and lines that are no delivery.
#include "common/delivery_log.h"

#include <gtest/gtest.h>

namespace dalwick::common {
namespace {

TEST(DeliveryLine, WrittenAndReadBack) {
  const Delivery sent{.userName = "John Smith",
                      .filePath = "C:\\REG\\KEY.ZIP",
                      .date = "03-07-1994",
                      .time = "21:05:33"};
  const std::string line = FormatDeliveryLine(sent);
  EXPECT_EQ(line, "John Smith Downloaded C:\\REG\\KEY.ZIP On 03-07-1994 At 21:05:33.\r\n");
  const auto read = ParseDeliveryLine(line.substr(0, line.size() - 2));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->userName, "John Smith");
  EXPECT_EQ(read->filePath, "C:\\REG\\KEY.ZIP");
  EXPECT_EQ(read->date, "03-07-1994");
  EXPECT_EQ(read->time, "21:05:33");
  // A path with the words in it, and one with blanks.
  const auto odd = ParseDeliveryLine(
      "Mary Jones Downloaded /srv/files/Downloaded On At/key.zip On 12-31-1999 At 23:59:59.");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->userName, "Mary Jones");
  EXPECT_EQ(odd->filePath, "/srv/files/Downloaded On At/key.zip");
}

TEST(DeliveryLine, OtherLinesAreNoDelivery) {
  for (const char* line : {
           "",
           "John Smith Downloaded C:\\KEY.ZIP On 03-07-1994 At 21:05",  // the time cut short
           "John Smith Downloaded C:\\KEY.ZIP On 03-07-1994 At 21:05:33",
           "John Smith Got C:\\KEY.ZIP On 03-07-1994 At 21:05:33.",
           "John Smith Downloaded C:\\KEY.ZIP On 3-7-1994 At 21:05:33.",
           "Tolvane: ERROR #  53  in Line 0  ON 12-21-1993 AT 10:20:30",
       }) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(ParseDeliveryLine(line));
  }
}

}  // namespace
}  // namespace dalwick::common
