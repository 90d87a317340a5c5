// The driver's progress line, both ways.
#include "platform/process/transfer_progress.h"

#include <gtest/gtest.h>

namespace dalwick::platform {
namespace {

// Checks that a formatted line parses back to the same fields, that malformed lines are refused,
// and that the time left is rounded up or withheld. The path holds a blank, which only the last
// field may do.
TEST(TransferProgress, ALineReadsBackAsWritten) {
  const TransferProgress p{.protocol = "zmodem",
                           .sent = 1048576,
                           .total = 20971520,
                           .rate = 8000000,
                           .file = "/srv/reg/MY KEY.ZIP"};
  const std::string line = FormatProgressLine(p);
  EXPECT_EQ(line, "progress zmodem 1048576 20971520 8000000 /srv/reg/MY KEY.ZIP\n");
  const auto back = ParseProgressLine(line);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->protocol, p.protocol);
  EXPECT_EQ(back->sent, p.sent);
  EXPECT_EQ(back->total, p.total);
  EXPECT_EQ(back->rate, p.rate);
  EXPECT_EQ(back->file, p.file);
}

TEST(TransferProgress, OtherLinesAreNotProgress) {
  // These fail at different steps: the prefix is missing or in the wrong case, the rate is absent,
  // or a number is not plain digits.
  for (const char* line :
       {"sz: cannot open x", "progress", "progress zmodem 1 2", "progress zmodem x 2 3 f",
        "progress zmodem 1 2 -3 f", "Progress a 1 2 3 f"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(ParseProgressLine(line));
  }
}

TEST(TransferProgress, TimeLeftFromTheRate) {
  EXPECT_EQ(SecondsLeft({.sent = 0, .total = 1000, .rate = 300}), 4u);
  EXPECT_EQ(SecondsLeft({.sent = 1000, .total = 1000, .rate = 300}), 0u);
  // Without a rate, or without a total as below, no estimate exists, which differs from 0 seconds
  // left.
  EXPECT_FALSE(SecondsLeft({.sent = 10, .total = 1000, .rate = 0}));
  EXPECT_FALSE(SecondsLeft({.sent = 10, .total = 0, .rate = 5}));
}

}  // namespace
}  // namespace dalwick::platform
