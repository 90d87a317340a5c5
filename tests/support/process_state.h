// What a running program is doing, read from /proc: for tests that must act
// only once a program has done its work and waits for input.
#pragma once

#include <sys/types.h>

namespace dalwick::testing {

/// True while process `pid` sleeps in poll, select or epoll_wait (a program
/// that has drawn what it draws and waits for a key or a line). Where the
/// system call cannot be read, any sleep counts.
bool WaitsForInput(pid_t pid);

/// How many descriptors this process holds (for tests that a failure leaves
/// none behind).
int OpenDescriptors();

}  // namespace dalwick::testing
