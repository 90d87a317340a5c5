// The attach frames: a viewer applying what the door sends ends up with the
// door's screen, whatever changed; frames cut anywhere come out whole; bad
// payloads are refused, never applied past the screen.
#include "platform/attach/attach_protocol.h"

#include <gtest/gtest.h>

#include <random>

namespace dalwick::platform::attach {
namespace {

// Applies one frame as a viewer does.
void ApplyFrame(ScreenImage& image, const std::string& bytes) {
  // A failed ASSERT leaves only this helper, not the test that called it, so the callers compare
  // the images afterwards.
  FrameReader reader;
  reader.Feed(bytes);
  const std::optional<Frame> frame = reader.Next();
  ASSERT_TRUE(frame.has_value());
  EXPECT_FALSE(reader.Next().has_value());
  if (frame->type == FrameType::kScreen) {
    ASSERT_TRUE(ApplyScreen(image, frame->payload));
  } else {
    ASSERT_EQ(frame->type, FrameType::kDiff);
    ASSERT_TRUE(ApplyDiff(image, frame->payload));
  }
}

TEST(AttachFrames, AViewerApplyingTheChangesShowsTheDoorsScreen) {
  struct Case {
    const char* what;
    void (*change)(CellScreen&);
    FrameType expected;
  };
  const Case cases[] = {
      {"one character",
       [](CellScreen& s) {
         s.Put(5, 10, {'x', 0x1E});
       },
       FrameType::kDiff},
      {"two cells one apart",
       [](CellScreen& s) {
         // Column 2 between them is unchanged, so the encoder bridges it and sends one run of
         // three cells.
         s.Put(1, 1, {'a', 7});
         s.Put(1, 3, {'b', 7});
       },
       FrameType::kDiff},
      {"the last cell",
       [](CellScreen& s) {
         // The highest cell index, 24 * 80 + 79 = 1999, in a run that ends right on the last
         // column.
         s.Put(25, 80, {'z', 0x70});
       },
       FrameType::kDiff},
      {"the cursor alone", [](CellScreen& s) { s.SetCursor(12, 40); }, FrameType::kDiff},
      {"the cursor hidden", [](CellScreen& s) { s.ShowCursor(false); }, FrameType::kDiff},
      {"a status row", [](CellScreen& s) { s.ClearRow(24, 1, 80, 0x70); }, FrameType::kDiff},
      {"the whole screen", [](CellScreen& s) { s.Clear(0x1F); }, FrameType::kScreen},
  };
  for (const Case& c : cases) {
    CellScreen screen;
    screen.Write("Some text on the screen\r\n\x1b[1;31mred\x1b[0m");
    const ScreenImage shown = ImageOf(screen);
    c.change(screen);
    const ScreenImage now = ImageOf(screen);
    const std::string frame = EncodeChanges(shown, now);
    ASSERT_FALSE(frame.empty()) << c.what;
    EXPECT_EQ(static_cast<FrameType>(frame[0]), c.expected) << c.what;
    // A diff only holds against the image it was computed from, so the viewer starts as shown.
    ScreenImage viewer = shown;
    ApplyFrame(viewer, frame);
    EXPECT_EQ(viewer, now) << c.what;
  }
}

TEST(AttachFrames, RandomChangesAlwaysArriveWholeAndUnchangedScreensSendNothing) {
  // The fixed seed gives the same number sequence on every run, so a failing round can be met
  // again.
  std::mt19937 random(11);
  CellScreen screen;
  // Carried from round to round and changed only through frames, so the comparison also covers
  // what earlier diffs left behind.
  ScreenImage viewer = ImageOf(screen);
  for (int round = 0; round < 300; ++round) {
    const int changes = static_cast<int>(random() % 60);
    for (int i = 0; i < changes; ++i) {
      screen.Put(1 + static_cast<int>(random() % 25), 1 + static_cast<int>(random() % 80),
                 {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())});
    }
    // Comes after the single puts, so rounds 0, 50 and so on up to 250 change many cells at once.
    if (round % 50 == 0) screen.Clear(static_cast<std::uint8_t>(random()));
    screen.SetCursor(1 + static_cast<int>(random() % 25), 1 + static_cast<int>(random() % 80));
    const ScreenImage now = ImageOf(screen);
    const std::string frame = EncodeChanges(viewer, now);
    if (viewer == now) {
      EXPECT_TRUE(frame.empty());
      continue;
    }
    // The bound is 4006 bytes, the frame head plus 4003; a diff is sent only while its payload
    // stays below that of a whole screen.
    EXPECT_LE(frame.size(), EncodeScreen(now).size());
    ApplyFrame(viewer, frame);
    ASSERT_EQ(viewer, now) << "round " << round;
  }
}

TEST(AttachFrames, FramesCutAnywhereComeOutWholeAndAnOversizedOneBreaksTheStream) {
  // Payloads of 1, 2 and 0 bytes make 12 bytes with their heads. The key's string is given its
  // length because it begins with a zero byte, which would otherwise end it.
  const std::string stream = EncodeFrame(FrameType::kHello, "V") +
                             EncodeFrame(FrameType::kKey, std::string("\0H", 2)) +
                             EncodeFrame(FrameType::kShellEnded);
  FrameReader reader;
  std::vector<Frame> frames;
  for (char byte : stream) {
    // Feeding single bytes tries every possible cut, inside the heads as well as the payloads.
    reader.Feed(std::string_view(&byte, 1));
    while (std::optional<Frame> frame = reader.Next()) frames.push_back(*frame);
  }
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].type, FrameType::kHello);
  EXPECT_EQ(frames[0].payload, "V");
  EXPECT_EQ(frames[1].payload, std::string("\0H", 2));
  EXPECT_EQ(frames[2].type, FrameType::kShellEnded);
  EXPECT_FALSE(reader.Broken());

  FrameReader flooded;
  // The length reads as 65535, above kMaxPayload, and is refused though no payload byte has come.
  flooded.Feed(std::string("K\xFF\xFF", 3));
  EXPECT_FALSE(flooded.Next().has_value());
  EXPECT_TRUE(flooded.Broken());
}

TEST(AttachFrames, InfoKeepsTheNodeTheCallerAndANegativeTimeLeft) {
  const NodeInfo info{
      .node = 12, .timeLeft = -3, .viewerAttached = true, .callerName = "Mary Jones"};
  const std::optional<NodeInfo> back = DecodeInfo(EncodeInfo(info));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->node, 12);
  EXPECT_EQ(back->timeLeft, -3);
  EXPECT_TRUE(back->viewerAttached);
  EXPECT_EQ(back->callerName, "Mary Jones");
  EXPECT_FALSE(DecodeInfo("abc").has_value());
}

TEST(AttachFrames, MalformedScreensAreRefused) {
  ScreenImage image;
  const std::string cursor("\x01\x01\x01", 3);
  // The run cases start with a valid cursor, so it is the run that gets refused: 0x50 is column
  // 80, where two cells would reach 81, and a count of 3 needs six bytes but finds two. The cell
  // literals are split because "\x07b" would be read as one hex escape.
  const struct {
    const char* what;
    std::string payload;
  } diffs[] = {
      {"empty", ""},
      {"cursor on row 26", std::string("\x1A\x01\x01", 3)},
      {"cursor on column 0", std::string("\x01\x00\x01", 3)},
      {"run past column 80", cursor + std::string("\x01\x50\x02", 3) +
                                 "a\x07"
                                 "b\x07"},
      {"run on row 0", cursor + std::string("\x00\x01\x01", 3) + "a\x07"},
      {"run shorter than its count", cursor + std::string("\x01\x01\x03", 3) + "a\x07"},
      {"half a run head", cursor + std::string("\x01\x01", 2)},
  };
  // One image serves all cases, since only the result is checked and a refused diff may already
  // have moved the cursor.
  for (const auto& d : diffs) EXPECT_FALSE(ApplyDiff(image, d.payload)) << d.what;
  EXPECT_FALSE(ApplyScreen(image, std::string(100, 'x')));
}

}  // namespace
}  // namespace dalwick::platform::attach
