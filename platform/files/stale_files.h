// What a process killed mid-way (SIGKILL, a crash, a power cut) leaves behind
// in a shared folder: the one rule that tells its files from those of a
// process still at work on them.
#pragma once

#include <sys/stat.h>

#include <chrono>

namespace dalwick::platform {

/// Untouched this long (by modification time), a file of ours belongs to a
/// process that died.
inline constexpr std::chrono::minutes kStaleAfter{5};

/// Whether what `st` describes is stale: this user's own, and untouched for
/// kStaleAfter.
bool IsStale(const struct stat& st);

}  // namespace dalwick::platform
