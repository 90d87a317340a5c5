// dalwadd, the flag manager: wires the real screen, keyboard, clock, random
// source and file names together and runs the title and the menu.
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_exit.h"
#include "manager/commands.h"
#include "manager/filespec/dos_files.h"
#include "manager/manager_console.h"
#include "manager/manager_parts.h"
#include "manager/menu.h"
#include "manager/type_ahead.h"
#include "manager/video.h"
#include "platform/base/clock.h"
#include "platform/base/environment.h"
#include "platform/files/file_names.h"
#include "platform/line/null_line.h"
#include "platform/line/poll_waiter.h"
#include "platform/screen/screen.h"
#include "platform/terminal/terminal.h"

namespace {

using namespace dalwick;

// The sysop's keyboard; when the terminal hangs up the manager ends.
class SysopKeyboard : public platform::Keyboard {
 public:
  explicit SysopKeyboard(platform::Keyboard& keyboard) : keyboard_(keyboard) {}
  std::string ReadKey() override {
    std::string key = keyboard_.ReadKey();
    if (key.empty() && keyboard_.WaitHandle() < 0) throw common::ProgramExit{1};
    return key;
  }
  int WaitHandle() const override { return keyboard_.WaitHandle(); }

 private:
  platform::Keyboard& keyboard_;
};

}  // namespace

int main(int argc, char** argv) {
  // The commands and --help/--version count only as the first word.
  if (argc >= 2) {
    const std::string_view first = argv[1];
    if (first == "--help") {
      std::fputs(manager::kCommandUsage, stdout);
      return 0;
    }
    if (first == "--version") {
      std::printf("dalwadd %s\n", DALWICK_VERSION);
      return 0;
    }
    platform::ProcessEnvironment env;
    const platform::FileNames names(env);
    platform::SystemClock clock;
    manager::DosDisk disk(names);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = manager::RunCommand(
        {.disk = disk, .clock = clock, .out = std::cout, .err = std::cerr}, args);
    std::cout.flush();
    return status;
  }
  platform::ProcessEnvironment env;
  const platform::FileNames names(env);
  platform::TerminalSession terminal(env, false);
  if (terminal.Headless()) {
    std::fputs("dalwadd needs a terminal: run it from the sysop's console.\n", stderr);
    return 1;
  }
  platform::CellScreen screen;
  screen.AttachRenderer(terminal.Renderer());
  SysopKeyboard keyboard(terminal.Keyboard());
  platform::NullLine line;
  platform::PollWaiter waiter(line, keyboard);
  platform::SystemClock clock;
  std::random_device seed;
  manager::SeededRandom random(seed());
  manager::Video video(screen, clock, random);
  // A key typed during an effect finishes it and is kept for the entry that follows.
  manager::TypeAhead typeAhead(keyboard, waiter);
  video.WatchKeys(typeAhead);
  manager::ManagerConsole console(screen, typeAhead, waiter, clock);
  manager::DosDisk disk(names);
  manager::ManagerParts parts{video, console, disk};
  try {
    manager::RunManager(parts);
  } catch (const common::ProgramExit& exit) {
    return exit.exitCode;
  }
  return 0;
}
