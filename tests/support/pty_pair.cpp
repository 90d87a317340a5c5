// Real descriptor pairs for line tests.
#include "tests/support/pty_pair.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/keys/keyboard.h"
#include "platform/line/poll_waiter.h"
#include "tests/harness/loopback_listener.h"

namespace dalwick::testing {

// Makes connected descriptor pairs from real kernel objects, moves bytes through them, and sleeps
// until a line has a character or reports carrier loss. A pair that cannot be made and a failed
// write are reported with ADD_FAILURE, which lets the test run on, so callers may get empty
// descriptors back. ReadUntil and ReadQuiet share ReadChunk and end on a limit or a gap without
// failing the test. The line helpers share WaitFor, which asks the line again after sleeps of at
// most about 50 ms.
PtyPair OpenPty() {
  PtyPair pair;
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pty: " << std::strerror(errno);
    if (master >= 0) close(master);
    return pair;
  }
  pair.master.Reset(master);
  std::array<char, 64> name{};
  if (ptsname_r(master, name.data(), name.size()) != 0) {
    ADD_FAILURE() << "no pty name";
    return pair;
  }
  pair.slavePath = name.data();
  // O_NOCTTY keeps the pty from becoming the test's controlling terminal. Holding the slave open
  // also keeps reads on the master from failing with EIO while the door has not opened the device.
  pair.slave.Reset(open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (pair.slave.get() < 0) {
    ADD_FAILURE() << "cannot open " << pair.slavePath;
  }
  return pair;
}

FdPair OpenSocketPair() {
  std::array<int, 2> fds{-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds.data()) != 0) {
    ADD_FAILURE() << "no socketpair: " << std::strerror(errno);
  }
  // Both numbers are still -1 when the call failed, so the pair comes back empty.
  return FdPair{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

FdPair OpenTcpPair() {
  harness::LoopbackListener listener;
  if (listener.port() == 0) {
    ADD_FAILURE() << "no TCP listener: " << std::strerror(errno);
    return {};
  }
  UniqueFd client = listener.Connect();
  if (!client) {
    ADD_FAILURE() << "no TCP connection: " << std::strerror(errno);
    return {};
  }
  // The kernel completes the connection from the listener's backlog, so one thread can connect
  // first and accept afterwards.
  return FdPair{listener.Accept(), std::move(client)};
}

FdPair OpenPipe() {
  std::array<int, 2> fds{-1, -1};
  if (pipe2(fds.data(), O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe: " << std::strerror(errno);
  return FdPair{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ADD_FAILURE() << "write failed: " << std::strerror(errno);
      return;
    }
    // A descriptor may take only part of the bytes: of 10 with 4 taken, the last 6 go round again.
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

namespace {

// Reads one chunk if one comes within `wait`; false when nothing came or the end is gone.
bool ReadChunk(int fd, std::string& into, std::chrono::milliseconds wait) {
  pollfd p{fd, POLLIN, 0};
  // A negative timeout would make poll wait for ever, so it is raised to 0, which only looks.
  if (poll(&p, 1, static_cast<int>(std::max<long long>(wait.count(), 0))) <= 0) return false;
  std::array<char, 4096> buffer;
  const ssize_t count = read(fd, buffer.data(), buffer.size());
  // A hang-up wakes poll too; read then gives 0, or -1 on a pty master whose slave is closed.
  if (count <= 0) return false;
  into.append(buffer.data(), static_cast<std::size_t>(count));
  return true;
}

}  // namespace

std::string ReadUntil(int fd, std::string_view text, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  std::string got;
  while (got.find(text) == std::string::npos) {
    // The time left is worked out anew each round, so bytes that trickle in cannot stretch the
    // limit. The search covers all of `got`, so a text split over two chunks is still found.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !ReadChunk(fd, got, left)) break;
  }
  return got;
}

bool RelayUntilClosed(int line, int program, std::chrono::milliseconds limit) {
  std::array<char, 65536> buffer{};
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    pollfd fds[2] = {{program, POLLIN, 0}, {line, POLLIN, 0}};
    if (poll(fds, 2, 100) <= 0) continue;
    if (fds[0].revents != 0) {
      const ssize_t n = read(program, buffer.data(), buffer.size());
      // Bytes sent before the close are read first, so the program's last output reaches the line
      // before this returns.
      if (n <= 0) return true;
      WriteAll(line, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    if (fds[1].revents != 0) {
      const ssize_t n = read(line, buffer.data(), buffer.size());
      if (n <= 0) return false;
      // The program may have closed since poll looked. MSG_NOSIGNAL turns the SIGPIPE that would
      // kill the test into an error, which counts as closed; it also means `program` must be a
      // socket.
      if (send(program, buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) return true;
    }
  }
  return false;
}

std::string ReadQuiet(int fd, std::chrono::milliseconds quiet) {
  std::string got;
  while (ReadChunk(fd, got, quiet)) {
  }
  return got;
}

namespace {

template <class Done>
bool WaitFor(platform::Line& line, std::chrono::milliseconds limit, Done done) {
  using Clock = std::chrono::steady_clock;
  platform::NoKeyboard keyboard;
  platform::PollWaiter waiter(line, keyboard);
  const auto deadline = Clock::now() + limit;
  // The condition is asked before the clock, so a limit of 0 still gives true when it already
  // holds.
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    waiter.Wait(std::chrono::milliseconds(50));
  }
  return true;
}

// A raw line has no waiter of its own: poll on its handle (none: the limit).
template <class Done>
bool WaitFor(platform::RawLine& line, std::chrono::milliseconds limit, Done done) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    pollfd p{line.WaitHandle(), POLLIN, 0};
    // With no handle poll gets a count of 0 and is a plain 50 ms sleep, after which the condition
    // is asked again.
    poll(&p, p.fd >= 0 ? 1 : 0, 50);
  }
  return true;
}

}  // namespace

bool WaitForChar(platform::Line& line, std::chrono::milliseconds limit) {
  return WaitFor(line, limit, [&] { return line.CharAvailable(); });
}

bool WaitForChar(platform::RawLine& line, std::chrono::milliseconds limit) {
  return WaitFor(line, limit, [&] { return line.CharAvailable(); });
}

bool WaitForCarrierLoss(platform::Line& line, std::chrono::milliseconds limit) {
  return WaitFor(line, limit, [&] { return line.CarrierLost(); });
}

bool WaitForCarrierLoss(platform::RawLine& line, std::chrono::milliseconds limit) {
  return WaitFor(line, limit, [&] { return line.CarrierLost(); });
}

// Each character starts the quiet time again. Characters already there are taken without sleeping,
// and the loop ends after one whole `quiet` without any.
std::string ReadLine(platform::Line& line, std::chrono::milliseconds quiet) {
  std::string got;
  while (WaitForChar(line, quiet)) got += static_cast<char>(line.ReadChar());
  return got;
}

std::string ReadLine(platform::RawLine& line, std::chrono::milliseconds quiet) {
  std::string got;
  while (WaitForChar(line, quiet)) got += static_cast<char>(line.ReadChar());
  return got;
}

}  // namespace dalwick::testing
