// Asking the caller's terminal: scripted terminals on a fake line.
#include "console/terminal_detect.h"

#include <gtest/gtest.h>

#include "console/output_test_fixture.h"

namespace dalwick::console {
namespace {

using namespace std::literals;

// A terminal on the far end of the fake line: it answers each request it has
// been sent when the door waits, the way a real one answers while the door sleeps.
struct ScriptedTerminal {
  // The kinds differ in what they answer. Two report the cursor and differ in how far a two-byte
  // character moves it; kFirstOnly reports once and then falls silent; kRip reports like a code
  // page terminal and also names itself. kGarbage answers with malformed reports, kSilent with
  // nothing.
  enum class Kind { kAnsiUtf8, kAnsiCp437, kSilent, kGarbage, kFirstOnly, kRip };
  Kind kind;
  // The probe test's expected erase sequence starts by going back to this row and column.
  int row = 5, col = 1;
  // Offset of the first byte in `line.received` not yet handled. A test that clears `received`
  // must also replace the terminal, or this stays beyond the new text and requests go unanswered.
  std::size_t seen = 0;
  int reports = 0;

  // Works through what was sent since the last call, in order, so a position report reflects the
  // characters printed before its request and none after it.
  void Answer(testing::FakeLine& line) {
    const std::string& sent = line.received;
    while (seen < sent.size()) {
      const std::string_view rest = std::string_view(sent).substr(seen);
      if (rest.starts_with("\x1B[6n")) {
        // Skipped before the silent kinds `continue`; otherwise the loop would meet the same
        // request for ever.
        seen += 4;
        if (kind == Kind::kSilent || (kind == Kind::kFirstOnly && reports > 0)) continue;
        if (kind == Kind::kGarbage) {
          // Three broken reports: no numbers at all, a stray letter, and a row without a column.
          line.Type("\x1B[;R[x\x1B[12;R");
          continue;
        }
        ++reports;
        line.Type("\x1B[" + std::to_string(row) + ";" + std::to_string(col) + "R");
      } else if (rest.starts_with("\x1B[!")) {
        // Tested before the general escape branch below, which would swallow this request and
        // whatever follows it.
        seen += 3;
        if (kind == Kind::kRip) line.Type("RIPSCRIP015400");
      } else if (rest.starts_with("\x1B[")) {
        seen = sent.size();  // the erase: not a request
      } else {
        // A printed byte: a UTF-8 terminal moves once per character.
        const auto byte = static_cast<unsigned char>(rest[0]);
        // The probe character is C3 A9. A9 is a continuation byte, so a UTF-8 terminal goes from
        // column 1 to 2, while the others count both bytes and reach 3.
        if (kind != Kind::kAnsiUtf8 || (byte & 0xC0) != 0x80) ++col;
        ++seen;
      }
    }
  }
};

// Waits as a real waiter does: the terminal's answer ends the wait, after
// the terminal's delay; with no answer the whole limit passes.
class TerminalWaiter : public platform::InputWaiter {
 public:
  TerminalWaiter(testing::FakeClock& clock, testing::FakeLine& line, ScriptedTerminal& terminal)
      : clock_(clock), line_(line), terminal_(terminal) {}
  // No real time passes: the terminal answers first, then the fake clock moves by the delay, cut
  // to the limit, or by the whole limit if nothing is pending.
  void Wait(std::chrono::milliseconds limit) override {
    terminal_.Answer(line_);
    clock_.Advance(line_.pending.empty() ? limit : std::min(limit, delay));
  }
  std::chrono::milliseconds delay{20};

 private:
  testing::FakeClock& clock_;
  testing::FakeLine& line_;
  // Held by reference, so a test can assign a new ScriptedTerminal and this waiter uses it at
  // once.
  ScriptedTerminal& terminal_;
};

class DetectTerminalTest : public OutputTest {
 protected:
  // Starts with ANSI off, so finding it on later proves that detection set it.
  DetectTerminalTest() { session.ansiGraphics = false; }
  // Adds up minutes, seconds and milliseconds, so a negative part evens out: from 0:59.950 to
  // 1:00.050 is 1000 + 50 - 950 = 100. Hours are not compared.
  int MsSince(const platform::LocalTime& start) const {
    const auto end = clock.Now();
    return ((end.minute - start.minute) * 60 + end.second - start.second) * 1000 + end.millisecond -
           start.millisecond;
  }
  ScriptedTerminal terminal{ScriptedTerminal::Kind::kSilent};
  // Declared after `terminal` and before `console`, because members are built in this order and
  // each takes references to the earlier ones.
  TerminalWaiter answering{clock, line, terminal};
  Console console{session, line, screen, keyboard, clock, answering};
};

TEST_F(DetectTerminalTest, ALocalSessionIsAnsiWithoutAsking) {
  session.localMode = true;
  EXPECT_TRUE(DetectTerminal(console).ansi);
  EXPECT_TRUE(session.ansiGraphics);
  EXPECT_EQ(line.received, "");
}

TEST_F(DetectTerminalTest, OnlyAWellFormedCursorReportSwitchesAnsiOn) {
  using Kind = ScriptedTerminal::Kind;
  struct Case {
    const char* name;
    Kind kind;
    std::chrono::milliseconds delay;
    bool ansi;
    int waitedMs;
  };
  const Case cases[] = {
      {"answers at once", Kind::kAnsiCp437, 5ms, true, 5},
      {"answers late, within the limit", Kind::kAnsiCp437, 900ms, true, 900},
      {"never answers", Kind::kSilent, 0ms, false, 1000},
      {"answers garbage", Kind::kGarbage, 5ms, false, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Detection leaves the flag alone when it gets no valid report, so a true from the case before
    // would otherwise carry over.
    session.ansiGraphics = false;
    line.received.clear();
    terminal = ScriptedTerminal{c.kind};
    answering.delay = c.delay;
    const auto start = clock.Now();
    // If it stayed pending, the waiter would take it for an answer, and the silent case would
    // advance by its 0 ms delay instead of the limit.
    line.Type("x");  // a key typed before the question is not an answer
    const TerminalAnswer answer = DetectTerminal(console, {.limit = 1000ms});
    EXPECT_EQ(answer.ansi, c.ansi);
    EXPECT_EQ(session.ansiGraphics, c.ansi);
    EXPECT_EQ(line.received, "\x1B[6n");
    EXPECT_TRUE(line.pending.empty()) << "the rest of the answer is no key";
    EXPECT_EQ(MsSince(start), c.waitedMs) << "the wait ends with the answer, or at the limit";
  }
}

TEST_F(DetectTerminalTest, TheProbeTellsUtf8FromACodePageAndErasesItself) {
  using Kind = ScriptedTerminal::Kind;
  struct Case {
    const char* name;
    Kind kind;
    std::optional<bool> utf8;
  };
  const Case cases[] = {
      {"UTF-8 terminal", Kind::kAnsiUtf8, true},
      {"code page terminal", Kind::kAnsiCp437, false},
      {"no second answer", Kind::kFirstOnly, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line.received.clear();
    terminal = ScriptedTerminal{c.kind};
    const TerminalAnswer answer = DetectTerminal(console, {.askUtf8 = true});
    EXPECT_TRUE(answer.ansi);
    EXPECT_EQ(answer.utf8, c.utf8);
    // Request, probe character, second request, then back to row 5, column 1 and erase to the end
    // of the line. The erase is expected even when the second report never comes.
    EXPECT_EQ(line.received, "\x1B[6n\xC3\xA9\x1B[6n\x1B[5;1H\x1B[K");
  }
}

TEST_F(DetectTerminalTest, TheRipRequestGoesFirstAndItsAnswerIsRead) {
  terminal = ScriptedTerminal{ScriptedTerminal::Kind::kRip};
  const TerminalAnswer answer = DetectTerminal(console, {.askRip = true});
  EXPECT_TRUE(answer.rip);
  EXPECT_TRUE(session.ripTerminal);
  EXPECT_TRUE(answer.ansi);
  EXPECT_EQ(line.received, "\x1B[!\x1B[6n");
}

}  // namespace
}  // namespace dalwick::console
