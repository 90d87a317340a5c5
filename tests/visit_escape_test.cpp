// Whole visits where a failure escapes every trap of the door: it is shown to
// the sysop and logged as a run-time error, and the drop file still goes back.
#include <cerrno>
#include <future>
#include <new>
#include <stdexcept>
#include <system_error>

#include <gtest/gtest.h>

#include "door/visit.h"
#include "platform/files/file_names.h"
#include "tests/visit_fixture.h"

namespace dalwick::testing {
namespace {

// Searches the sysop's screen one row at a time, from row 1 to kRows inclusive, so a text that
// wraps onto the next row is not found. The whole-visit test below uses it to match the error text
// that belongs to the number in TOLVANE.ERR, and the table test after it checks the number chosen
// for each kind of exception without running a visit.
bool ScreenShows(const platform::CellScreen& screen, std::string_view text) {
  for (int row = 1; row <= platform::CellScreen::kRows; ++row) {
    if (screen.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(WholeVisit, AFailureThatEscapesIsARunTimeErrorAndTheDropFileStillGoesBack) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::string number, text;
  };
  const Case cases[] = {
      {"out of range", [] { throw std::out_of_range("basic_string::at"); }, "9",
       "Subscript out of range"},
      {"out of memory", [] { throw std::bad_alloc(); }, "7", "Out of Memory"},
      {"anything else", [] { throw std::runtime_error("no such thing"); }, "51", "Undefined error"},
      {"not even an exception", [] { throw 42; }, "51", "Undefined error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitHarness v;
    v.WriteFile("DALWICK.DAT", Flag("John Smith", v.KeyPath()));
    // The failure is raised where the door would run the transfer program, deep inside the visit.
    // Each fail() throws, so the return value only satisfies the callback's type.
    v.runner.onRun = [&](const std::vector<std::string>&) -> int {
      c.fail();
      return 0;
    };
    EXPECT_EQ(v.Visit({{kPressEnter, "\r"},
                       {kQuestion, "Y"},
                       {kMenu, "3"},
                       {"Preparing To Send", ""},
                       {kPressEnter, "\r"}}),
              1);
    EXPECT_FALSE(v.escaped.empty());
    const std::string log = v.ReadFile("TOLVANE.ERR");
    const std::string head =
        "Tolvane: ERROR # " + std::string(" ") + c.number + "  in Line 0  ON 12-21-1993 AT ";
    EXPECT_EQ(log.substr(0, head.size()), head);
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    EXPECT_TRUE(ScreenShows(v.screen, c.text));
    EXPECT_TRUE(v.DoorSysRewritten());
    EXPECT_EQ(v.DoorSysLines().at(9), "John Smith");
    EXPECT_FALSE(v.line.open);
    // The caller saw none of it.
    EXPECT_EQ(v.line.received.find(c.text), std::string::npos);
  }
}

// The standard exceptions here overlap: out_of_range and length_error are also logic_errors, yet
// give 9 and 14 where a plain logic_error gives 51, so the specific types must be recognised
// before their base. A system_error is translated by errno only in the generic and system
// categories; a code from another category falls back to 51.
TEST(EscapedErrorNumber, EachKindOfFailureHasItsNumber) {
  struct Case {
    const char* name;
    std::exception_ptr escaped;
    int number;
  };
  const Case cases[] = {
      {"file failure", std::make_exception_ptr(platform::FileFailure{61}), 61},
      {"out of memory", std::make_exception_ptr(std::bad_alloc()), 7},
      {"string too long", std::make_exception_ptr(std::length_error("")), 14},
      {"index", std::make_exception_ptr(std::out_of_range("")), 9},
      {"overflow", std::make_exception_ptr(std::overflow_error("")), 6},
      {"missing file", std::make_exception_ptr(std::system_error(ENOENT, std::generic_category())),
       53},
      {"full disk", std::make_exception_ptr(std::system_error(ENOSPC, std::system_category())), 61},
      {"other category",
       std::make_exception_ptr(std::system_error(std::make_error_code(std::future_errc::no_state))),
       51},
      {"logic", std::make_exception_ptr(std::logic_error("")), 51},
      {"int", std::make_exception_ptr(7), 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(door::EscapedErrorNumber(c.escaped), c.number);
  }
}

}  // namespace
}  // namespace dalwick::testing
