// A TCP listener on the loopback for tests: a BBS's telnet server, or the
// server a host opens for one caller. The harness's listener (the benchmarks
// use it too), with the test failing when there is none.
#pragma once

#include <gtest/gtest.h>

#include "tests/harness/loopback_listener.h"
#include "tests/support/pty_pair.h"

namespace dalwick::testing {

/// Listens on 127.0.0.1 at a port of the kernel's choosing; takes one
/// connection at a time (Accept), refuses all once closed (Close).
class Listener : public harness::LoopbackListener {
 public:
  Listener() {
    if (port() == 0) ADD_FAILURE() << "no listener";
  }
};

}  // namespace dalwick::testing
