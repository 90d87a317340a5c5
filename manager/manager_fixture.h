// A manager run on fakes in a temporary folder standing for drive C: — the
// sysop's keys scripted line by line, the screen watched at every prompt.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/program_exit.h"
#include "manager/filespec/dos_files.h"
#include "manager/manager_console.h"
#include "manager/manager_parts.h"
#include "manager/video.h"
#include "platform/screen/screen.h"
#include "tests/support/fakes.h"

namespace dalwick::manager {

/// Keys typed one line at a time; the screen is kept as it stood when the
/// program first asked for each line, and a hook may act at that moment.
class ScriptKeyboard : public platform::Keyboard {
 public:
  explicit ScriptKeyboard(const platform::CellScreen& screen) : screen_(screen) {}
  std::string ReadKey() override {
    if (atLineStart_) {
      if (lines.empty()) {
        // The screen on which the program asked for more than the script had.
        if (!endShown_) promptScreens.push_back(screen_);
        endShown_ = true;
        return {};
      }
      atLineStart_ = false;
      promptScreens.push_back(screen_);
      if (onLine) onLine(static_cast<int>(promptScreens.size()) - 1);
      pending_ = lines.front() + "\r";
      lines.pop_front();
    }
    std::string key(1, pending_.front());
    pending_.erase(0, 1);
    if (pending_.empty()) atLineStart_ = true;
    return key;
  }
  int WaitHandle() const override { return -1; }
  /// Forgets the script, what it typed and the screens it kept.
  void Reset() {
    lines.clear();
    promptScreens.clear();
    pending_.clear();
    atLineStart_ = true;
    endShown_ = false;
  }

  std::deque<std::string> lines;
  std::vector<platform::CellScreen> promptScreens;
  /// Called as line n (from 0) is about to be typed.
  std::function<void(int)> onLine;

 private:
  const platform::CellScreen& screen_;
  std::string pending_;
  bool atLineStart_ = true;
  bool endShown_ = false;
};

/// Remembers every row text the screen ever showed.
class RowWatcher : public platform::Renderer {
 public:
  void Present(const platform::CellScreen& screen) override {
    if (screen.Version() == version_) return;
    version_ = screen.Version();
    for (int row = 1; row <= platform::CellScreen::kRows; ++row) {
      std::string text = screen.RowText(row);
      if (text == last_[row - 1]) continue;
      seen.insert(text);
      last_[row - 1] = std::move(text);
    }
  }
  void Clear() {
    seen.clear();
    for (auto& row : last_) row.clear();
  }
  bool Seen(std::string_view text) const {
    for (const std::string& row : seen) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::set<std::string> seen;

 private:
  std::uint64_t version_ = ~0ull;
  std::string last_[platform::CellScreen::kRows];
};

class ManagerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dalwick-manager-XXXXXX";
    root_ = mkdtemp(pattern);
    names_.MapDrive('C', root_.string());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
    screen_.AttachRenderer(&watcher_);
    // A script that has run out ends the run, as a sysop walking away would not.
    waiter_.onWait = [this](int) {
      if (keyboard_.lines.empty()) throw common::ProgramExit{99};
    };
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
  }

  /// Runs `body` with the scripted lines; true when it returned by itself.
  bool Run(std::vector<std::string> lines, const std::function<void(ManagerParts&)>& body) {
    keyboard_.Reset();
    screen_.Clear(0);  // every operation starts on a blank screen
    keyboard_.lines.assign(lines.begin(), lines.end());
    try {
      body(parts_);
    } catch (const common::ProgramExit& exit) {
      lastExit_ = exit.exitCode;
      return false;
    }
    return true;
  }

  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  /// The five CR LF lines of a flag as the manager writes them.
  static std::string Flag(const std::string& name, const std::string& path = "C:\\REG\\KEY.ZIP",
                          const std::string& comment = "A Comment") {
    return std::string(79, '-') + "\r\n" + name +
           "\r\nFlag Was Created On: 01-02-1994 At: 10:11:12.\r\n" + path + "\r\n" + comment +
           "\r\n";
  }
  std::string PromptRow(size_t prompt, int row) const {
    return keyboard_.promptScreens.at(prompt).RowText(row);
  }
  bool PromptShows(size_t prompt, std::string_view text) const {
    for (int row = 1; row <= 25; ++row) {
      if (PromptRow(prompt, row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::filesystem::path Dat() const { return root_ / "DALWICK.DAT"; }
  std::filesystem::path Bak() const { return root_ / "DALWICK.BAK"; }

  std::filesystem::path root_;
  std::filesystem::path previous_;
  int lastExit_ = 0;  // the exit code of a run that ended the program
  platform::FileNames names_;
  platform::CellScreen screen_;
  testing::FakeClock clock_{21, 5, 33};
  ScriptKeyboard keyboard_{screen_};
  testing::FakeWaiter waiter_{clock_};
  SeededRandom random_{1};
  RowWatcher watcher_;
  Video video_{screen_, clock_, random_};
  ManagerConsole console_{screen_, keyboard_, waiter_, clock_};
  DosDisk disk_{names_};
  ManagerParts parts_{video_, console_, disk_};
};

}  // namespace dalwick::manager
