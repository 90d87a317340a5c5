// dalwadd, the flag manager: wires the real screen, keyboard, clock, random
// source and file names together and runs the title and the menu.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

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
#include "platform/line/poll_waiter.h"
#include "platform/line/port_line.h"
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

// Works from the folder --dir or DALWICK_DIR names; an exit code when it cannot.
std::optional<int> EnterFolder(const std::optional<std::string>& option,
                               const platform::Environment& env) {
  std::optional<std::string> folder = option;
  if (!folder) folder = env.Get("DALWICK_DIR");
  if (!folder || folder->empty()) return std::nullopt;
  if (chdir(folder->c_str()) != 0) {
    std::fprintf(stderr, "dalwadd: %s %s: %s\n", option ? "--dir" : "DALWICK_DIR", folder->c_str(),
                 std::strerror(errno));
    return manager::kExitFileError;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const manager::Options options = manager::ParseOptions({argv + 1, argv + argc});
  // A usage error writes nothing anywhere but standard error.
  if (!options.problem.empty()) return manager::UsageError(std::cerr, options.problem);
  if (options.help) {
    std::fputs(manager::UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(manager::VersionText().c_str(), stdout);
    return 0;
  }
  platform::ProcessEnvironment env;
  if (const std::optional<int> failed = EnterFolder(options.folder, env)) return *failed;
  const platform::FileNames names(env);
  if (!options.command.empty()) {
    platform::SystemClock clock;
    manager::DosDisk disk(names);
    const int status = manager::RunCommand(
        {.disk = disk, .clock = clock, .out = std::cout, .err = std::cerr}, options.command);
    std::cout.flush();
    return status;
  }
  platform::TerminalSession terminal(env, false);
  if (terminal.Headless()) {
    std::fputs("dalwadd needs a terminal: run it from the sysop's console.\n", stderr);
    return 1;
  }
  platform::CellScreen screen;
  screen.AttachRenderer(terminal.Renderer());
  SysopKeyboard keyboard(terminal.Keyboard());
  platform::PortLine line;  // none opened: the manager has no caller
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
