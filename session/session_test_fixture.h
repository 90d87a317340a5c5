// A console on fakes working in a temporary folder, for start-up and session-end tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/program_exit.h"
#include "console/console.h"
#include "platform/base/environment.h"
#include "platform/files/file_names.h"
#include "session/session_context.h"
#include "tests/support/fakes.h"

namespace dalwick::session {

class SessionFixture : public ::testing::Test {
 protected:
  SessionFixture() {
    console.messages = &messages;
    char pattern[] = "/tmp/dalwick-session-XXXXXX";
    dir = mkdtemp(pattern);
    oldDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  ~SessionFixture() override {
    std::filesystem::current_path(oldDir_);
    std::filesystem::remove_all(dir);
  }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  /// A DOOR.SYS of 31 lines for John Smith on `port` ("COM1:", "COM0:", "LOCAL").
  void WriteDoorSys(const std::string& port = "COM1:", const std::string& speed = "38400") {
    std::string text = port + "\r\n" + speed + "\r\n8\r\n1\r\n38400\r\nY\r\nN\r\nN\r\nN\r\n";
    text += "John Smith\r\nTown\r\n1\r\n2\r\npw\r\n100\r\n5\r\n12/20/93\r\n3600\r\n60\r\nGR\r\n";
    for (int i = 21; i <= 31; ++i) text += "0\r\n";
    WriteFile("DOOR.SYS", text);
  }

  /// Runs body; the exit code it ended the program with, or nullopt when it returned.
  template <class F>
  std::optional<int> Ends(F&& body) {
    try {
      body();
    } catch (const common::ProgramExit& exit) {
      return exit.exitCode;
    }
    return std::nullopt;
  }

  std::string dir;
  record::CallerSession record;
  testing::FakeLine line;
  platform::CellScreen screen;
  testing::FakeKeyboard keyboard;
  testing::FakeClock clock{12, 0, 0};
  testing::FakeWaiter waiter{clock};
  console::Console console{record, line, screen, keyboard, clock, waiter};
  testing::FakeMessages messages;  // what the door said for the sysop
  platform::MapEnvironment env;
  platform::FileNames files;
  SessionContext ctx{console, files, env, "DALWICK.CFG"};

 private:
  std::filesystem::path oldDir_;
};

/// True when some row of the local screen holds `text`.
inline bool ScreenShows(const platform::CellScreen& screen, std::string_view text) {
  for (int row = 1; row <= platform::CellScreen::kRows; ++row) {
    if (screen.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace dalwick::session
