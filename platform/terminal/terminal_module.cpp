// Finds and loads the terminal library's module (dalwick-terminal.so) the
// first time a program has a terminal to draw on.
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/terminal/terminal_screen.h"

namespace dalwick::platform {
namespace {

// lib/dalwick/dalwick-terminal.so beside the program's bin folder, as both the
// build tree and an installed prefix lay it out.
std::filesystem::path ModulePath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path prefix = error ? std::filesystem::path("..") : self.parent_path();
  return prefix.parent_path() / "lib" / "dalwick" / "dalwick-terminal.so";
}

TerminalModule Load() {
  const std::string path = ModulePath().string();
  // Kept loaded for the life of the program: the signal path and the exit hook
  // may still need it.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return {.failure = dlerror()};
  void* entry = dlsym(module, kOpenTerminalScreenSymbol);
  if (entry == nullptr) return {.failure = path + " has no " + kOpenTerminalScreenSymbol};
  return {.open = reinterpret_cast<OpenTerminalScreenFunction>(entry), .failure = {}};
}

}  // namespace

TerminalModule LoadTerminalModule() {
  static const TerminalModule module = Load();
  return module;
}

}  // namespace dalwick::platform
