// What the drop-file readers and writers work with: the console (with the
// caller session record in it), the file names layer and the environment.
#pragma once

#include "console/console.h"
#include "platform/environment.h"
#include "platform/file_names.h"
#include "record/caller_session.h"

namespace dalwick::dropfile {

/// The parts a reader or writer reaches: made by the door once and handed down
/// (the session context extends it).
struct DropFileContext {
  console::Console& console;
  const platform::FileNames& files;
  const platform::Environment& env;

  record::CallerSession& record() { return console.session; }
};

}  // namespace dalwick::dropfile
