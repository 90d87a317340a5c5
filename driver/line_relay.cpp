// One direction of the relay.
#include "driver/line_relay.h"

#include <unistd.h>

#include <cerrno>

namespace dalwick::driver {
namespace {

// A single write may take only part of the bytes, so what is left goes round again; empty input
// succeeds without a write.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

Pump::Pump(int from, int to, Filter filter) : from_(from), to_(to), filter_(std::move(filter)) {
  in_.resize(1 << 16);
}

std::string_view Pump::Move() {
  if (ended_ != End::kNone) return {};
  ssize_t n;
  do {
    n = read(from_, in_.data(), in_.size());
  } while (n < 0 && errno == EINTR);
  // Nothing waits on a non-blocking descriptor: the result is empty but ended_ stays kNone, so
  // ended() and not emptiness tells whether the pump is over.
  if (n < 0 && errno == EAGAIN) return std::string_view(in_.data(), 0);
  if (n <= 0) {
    ended_ = End::kFrom;
    return {};
  }
  const std::string_view got(in_.data(), static_cast<std::size_t>(n));
  std::string_view send = got;
  if (filter_) {
    out_.clear();
    filter_(got, out_);
    send = out_;
  }
  if (!WriteAll(to_, send)) {
    ended_ = End::kTo;
    return {};
  }
  // The view points into in_, so the next Move overwrites it.
  return got;
}

}  // namespace dalwick::driver
