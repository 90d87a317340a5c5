// lrzsz's verbose output, as sx, sb and sz write it, read as progress.
#include "driver/lrzsz_output.h"

#include <gtest/gtest.h>

namespace dalwick::driver {
namespace {

TEST(LrzszOutput, ZmodemBytesAsTheyGo) {
  LrzszOutput out(Protocol::kZmodem, 300000);
  out.Feed("Sending: KEY.BIN\n\rBytes Sent:   1024/ 300000   BPS:152541   ETA 00:01  ");
  EXPECT_EQ(out.Sent(), 0u);  // a text is complete only at the next CR
  out.Feed("\rBytes Sent: 299008/ 300000   BPS:23202295 ETA 00:00  \r");
  EXPECT_EQ(out.Sent(), 299008u);
  out.Feed("Bytes Sent: 300000   BPS:22549617                        \n\r\nTransfer complete\n");
  EXPECT_EQ(out.Sent(), 300000u);
  EXPECT_TRUE(out.TakeMessages().empty());
}

TEST(LrzszOutput, XmodemKnowsWhenTheLastBlockIsOut) {
  // 1000 bytes are eight blocks; sx counts the blocks done before each next one.
  LrzszOutput out(Protocol::kXmodem, 1000);
  out.Feed("Sending KEY.BIN, 7 blocks: Give your local XMODEM receive command now.\r\n");
  out.Feed("\rXmodem sectors/kbytes sent:   6/ 0k");
  EXPECT_EQ(out.Sent(), 768u);
  EXPECT_FALSE(out.LastBlockOut());
  // Read at once, not at the next CR, which comes only after the EOT.
  out.Feed("\rXmodem sectors/kbytes sent:   7/ 0k");
  EXPECT_EQ(out.Sent(), 896u);
  EXPECT_TRUE(out.LastBlockOut());
  out.Feed("\rBytes Sent:   1024   BPS:1019                          \n");
  EXPECT_EQ(out.Sent(), 1000u);
  EXPECT_TRUE(out.TakeMessages().empty());
}

TEST(LrzszOutput, YmodemKnowsWhenTheBatchIsClosing) {
  LrzszOutput out(Protocol::kYmodem, 300000);
  out.Feed("Sending: KEY.BIN\n\rYmodem sectors/kbytes sent:   0/ 0k");
  out.Feed("\rYmodem sectors/kbytes sent: 2344/293k\rBytes Sent: 300032   BPS:142146   \n");
  EXPECT_EQ(out.Sent(), 300000u);
  EXPECT_FALSE(out.BatchClosing());
  out.Feed("Sending: \n\rYmodem sectors/kbytes sent:   0/ 0k");
  EXPECT_TRUE(out.BatchClosing());
  EXPECT_EQ(out.Sent(), 300000u);  // the closing block counts for nothing
}

TEST(LrzszOutput, OtherMessagesArePassedOn) {
  LrzszOutput out(Protocol::kZmodem, 10);
  out.Feed("sz: cannot open KEY.BIN: Permission denied\nTransfer incomplete\n");
  EXPECT_EQ(out.TakeMessages(),
            (std::vector<std::string>{"sz: cannot open KEY.BIN: Permission denied",
                                      "Transfer incomplete"}));
  EXPECT_TRUE(out.TakeMessages().empty());
}

TEST(LrzszOutput, AFileTheReceiverSkippedIsTold) {
  struct Case {
    const char* said;
    bool skipped;
  };
  const Case cases[] = {
      {"sz: skipped: KEY.BIN\n", true},                        // -q
      {"Sending: KEY.BIN\nsz: skipped: KEY.BIN\n\r\n", true},  // -vv
      {"Sending: skipped: KEY.BIN\nBytes Sent:   5000   BPS:579243\n", false},
      {"sz: cannot open skipped: Permission denied\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    LrzszOutput out(Protocol::kZmodem, 5000);
    out.Feed(c.said);
    EXPECT_EQ(out.Skipped(), c.skipped);
  }
}

}  // namespace
}  // namespace dalwick::driver
