// What a set-up check asks of a file or a program, without opening anything
// that could block (a FIFO, a device).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/environment.h"

namespace dalwick::platform {

/// What the host says of a path.
struct FileStatus {
  bool exists = false;
  bool regular = false;         // a plain file (links followed)
  bool readable = false;        // this user may read it
  bool writable = false;        // this user may write it
  bool folderWritable = false;  // this user may create and rename files beside it
};

/// The status of `hostPath`, from stat and access only.
FileStatus StatusOf(const std::string& hostPath);

/// The full path of program `name`: as given when it holds a "/", else the
/// first executable plain file of that name on the PATH of `env`.
std::optional<std::string> FindProgram(std::string_view name, const Environment& env);

}  // namespace dalwick::platform
