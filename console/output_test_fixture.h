// A console made of fakes and a cell screen, for the tests of the output engine.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/screen/screen.h"
#include "record/caller_session.h"
#include "tests/support/fakes.h"

namespace dalwick::console {

inline const std::string kEsc = "\x1B";

/// A remote caller with ANSI and colour on, the local screen showing the
/// session, and the text window at rows 1 to 23 as the door sets it.
class OutputTest : public ::testing::Test {
 protected:
  OutputTest() {
    session.ansiGraphics = true;
    session.colorMode = true;
    session.screenDisplay = true;
    session.localMode = false;
    screen.SetWindow(1, 23);
  }

  /// Characters of a row from col, count long.
  std::string Row(int row, int col, int count) const {
    return screen.RowText(row).substr(col - 1, count);
  }

  /// Fills rows from..to with ch in attr, as earlier output would have left them.
  void Paint(int fromRow, int toRow, char ch, std::uint8_t attr) {
    for (int r = fromRow; r <= toRow; ++r) {
      for (int c = 1; c <= platform::CellScreen::kCols; ++c) {
        screen.Put(r, c, platform::Cell{static_cast<std::uint8_t>(ch), attr});
      }
    }
  }

  record::CallerSession session;
  testing::FakeLine line;
  platform::CellScreen screen;
  testing::FakeKeyboard keyboard;
  testing::FakeClock clock{12, 0, 0};
  testing::FakeWaiter waiter{clock};
  Console console{session, line, screen, keyboard, clock, waiter};
};

}  // namespace dalwick::console
