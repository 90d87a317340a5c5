// The caller's end of the door's line, plain or through a telnet filter.
#include "tests/harness/caller_end.h"

#include <poll.h>
#include <unistd.h>

#include "tests/harness/harness.h"

namespace dalwick::harness {

// Plays the caller on one line: keys go out through Type and the door's bytes come in through
// ReadSome, which Expect and Drain share, so a telnet filter's negotiation is answered only while
// one of those two is reading. Negotiate works apart from any descriptor: it passes bytes between
// two filters in memory.
void CallerEnd::Type(std::string_view keys) {
  WriteAll(fd_, telnet_ ? telnet_->Send(keys) : std::string(keys));
}

bool CallerEnd::ReadSome(std::string& data) {
  char buffer[4096];
  const ssize_t got = read(fd_, buffer, sizeof buffer);
  if (got <= 0) return false;
  const std::string_view bytes(buffer, static_cast<std::size_t>(got));
  if (telnet_ == nullptr) {
    data.append(bytes);
    return true;
  }
  // A read that held only negotiation adds nothing to `data` and still returns true; false is kept
  // for a read that ended or failed.
  platform::TelnetReceived received = telnet_->Receive(bytes);
  if (!received.replies.empty()) WriteAll(fd_, received.replies);
  data += received.data;
  return true;
}

bool CallerEnd::Expect(std::string_view text, milliseconds limit) {
  // Starts empty at each call, so bytes that came in the same read after `text` are not there for
  // the next Expect.
  std::string seen;
  const auto end = Clock::now() + limit;
  while (seen.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    if (!ReadSome(seen)) return false;
  }
  return true;
}

std::size_t CallerEnd::Drain(milliseconds length) {
  std::string seen;
  const auto end = Clock::now() + length;
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - now) + milliseconds(1);
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    if (!ReadSome(seen)) break;
  }
  return seen.size();
}

void Negotiate(platform::TelnetFilter& door, platform::TelnetFilter& caller) {
  std::string toCaller = door.Offers();
  // The cap of eight turns ends the loop even if the filters go on answering each other.
  for (int turn = 0; turn < 8 && !toCaller.empty(); ++turn) {
    const std::string toDoor = caller.Receive(toCaller).replies;
    toCaller = door.Receive(toDoor).replies;
  }
  if (!door.sendsBinary() || !caller.sendsBinary() || !door.receivesBinary())
    Fail("telnet binary was not agreed");
}

}  // namespace dalwick::harness
