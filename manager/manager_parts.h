// The parts every menu operation of the manager works through.
#pragma once

#include "manager/filespec/dos_files.h"
#include "manager/manager_console.h"
#include "manager/video.h"

namespace dalwick::manager {

/// The screen primitives, the console and the DOS file services of one run
/// of the manager, made by main (or a test) and handed to every operation.
struct ManagerParts {
  Video& video;
  ManagerConsole& console;
  DosDisk& disk;
};

}  // namespace dalwick::manager
