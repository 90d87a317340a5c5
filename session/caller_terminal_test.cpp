// The caller's terminal at start-up: which settings ask it what, and what the
// line does with the answer.
#include "session/caller_terminal.h"

#include "platform/line/utf8_codec.h"

#include <gtest/gtest.h>

#include "session/session_test_fixture.h"

namespace dalwick::session {
namespace {

// Drives SetUpCallersTerminal against a scripted terminal and checks what it asks, what it records
// and which filter it leaves on the line. The terminal lives in the waiter: when the code under
// test waits, the waiter looks for new cursor requests in the line's received text and types a
// reply. Time comes from the fake clock that the waiter advances, so silence costs no real
// waiting. The waiter, console and context share one line and one clock, and the table test resets
// the record, line and answer count together before each run.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A terminal that answers each cursor request at once, moving `probeColumns`
// for the probe character (0: it never answers).
class AnsweringWaiter : public platform::InputWaiter {
 public:
  AnsweringWaiter(testing::FakeClock& clock, testing::FakeLine& line)
      : clock_(clock), line_(line) {}
  void Wait(std::chrono::milliseconds limit) override {
    const std::size_t requests = Count(line_.received, "\x1B[6n");
    // One wait gives at most one reply. The first puts the cursor in column 1, later ones in 1 +
    // probeColumns: column 2 for a probe shown one wide, column 3 for two.
    if (probeColumns > 0 && requests > answered_) {
      const int col = answered_ == 0 ? 1 : 1 + probeColumns;
      line_.Type("\x1B[3;" + std::to_string(col) + "R");
      answered_ = requests;
      // After a reply at most 5 ms pass; without one the whole limit does, which is how a silent
      // terminal runs out its time.
      limit = std::min(limit, std::chrono::milliseconds(5));
    }
    clock_.Advance(limit);
  }
  int probeColumns = 0;
  std::size_t answered_ = 0;

 private:
  testing::FakeClock& clock_;
  testing::FakeLine& line_;
};

class CallerTerminalTest : public SessionFixture {
 protected:
  // Declared before `remote`, which takes it as its waiter; members are built in this order.
  AnsweringWaiter answering{clock, line};
  console::Console remote{record, line, screen, keyboard, clock, answering};
  SessionContext remoteCtx{.console = remote,
                           .files = files,
                           .env = env,
                           .commandLine = "DALWICK.CFG",
                           .lineFilters = &line.filters};
};

TEST_F(CallerTerminalTest, SettingsAndAnswersDecideAnsiAndUtf8) {
  struct Case {
    const char* name;
    std::map<std::string, std::string, std::less<>> vars;
    bool ansiFromDropFile;
    int probeColumns;
    // Cursor requests expected on the line. A silent terminal gets one, since nothing more is
    // asked after it.
    std::size_t requests;
    bool ansi;
    bool utf8;
  };
  const Case cases[] = {
      {"UTF-8 terminal", {}, false, 1, 2, true, true},
      {"code page terminal", {}, false, 2, 2, true, false},
      {"no answer: plain, code page", {}, false, 0, 1, false, false},
      {"ANSI drop file: asked for UTF-8 only", {}, true, 1, 2, true, true},
      {"ANSI drop file, charset fixed: not asked",
       {{"DALWICK_CHARSET", "cp437"}},
       true,
       1,
       0,
       true,
       false},
      {"charset utf8: UTF-8 without the probe",
       {{"DALWICK_CHARSET", "utf8"}},
       false,
       2,
       1,
       true,
       true},
      {"charset cp437: ANSI asked, no probe",
       {{"DALWICK_CHARSET", "cp437"}},
       false,
       1,
       1,
       true,
       false},
      {"detection off", {{"DALWICK_DETECT", "off"}}, false, 1, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record = record::CallerSession{};
    record.localMode = false;
    record.ansiGraphics = c.ansiFromDropFile;
    line = testing::FakeLine{};
    answering.probeColumns = c.probeColumns;
    // Goes with the fresh line above: its request count starts at zero again, and an old answer
    // count would keep the waiter silent.
    answering.answered_ = 0;
    env = platform::MapEnvironment(c.vars);
    SetUpCallersTerminal(remoteCtx);
    EXPECT_EQ(Count(line.received, "\x1B[6n"), c.requests);
    EXPECT_EQ(record.ansiGraphics, c.ansi);
    EXPECT_EQ(line.filters.Find<platform::Utf8Terminal>() != nullptr, c.utf8);
  }
}

TEST_F(CallerTerminalTest, ALocalSessionIsNotAsked) {
  // The terminal would answer, so the empty line shows that nothing was asked.
  answering.probeColumns = 1;
  record.localMode = true;
  SetUpCallersTerminal(remoteCtx);
  EXPECT_EQ(line.received, "");
}

}  // namespace
}  // namespace dalwick::session
