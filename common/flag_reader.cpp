// DALWICK.DAT read in large blocks, one flag at a time.
#include "common/flag_reader.h"

#include <cerrno>
#include <cstring>
#include <ios>

namespace dalwick::common {

CallerFlag FlagLines::Flag() const {
  CallerFlag flag;
  std::string* fields[] = {&flag.separatorLine, &flag.callerName, &flag.createdLine, &flag.filePath,
                           &flag.comments};
  for (int i = 0; i < count; ++i) fields[i]->assign(line[i]);
  return flag;
}

std::string FlagLines::Text() const {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += line[i];
    out += "\r\n";
  }
  return out;
}

bool FlagFileReader::Refill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // A record longer than the buffer: the buffer grows to hold it.
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  std::streamsize got = 0;
  try {
    errno = 0;
    got = in_.rdbuf()->sgetn(buffer_.data() + end_,
                             static_cast<std::streamsize>(buffer_.size() - end_));
  } catch (const std::ios_base::failure&) {
    // A file that cannot be read (a folder in its place, a bad disk) is not
    // the end of the flags.
    readError_ = errno != 0 ? errno : EIO;
    got = 0;
  }
  if (got <= 0) {
    eof_ = true;
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  return true;
}

bool FlagFileReader::AtEnd() {
  return begin_ == end_ && !Refill();
}

std::optional<FlagLines> FlagFileReader::Next() {
  // Lines are found as offsets from begin_, which a refill moves to the front.
  std::size_t start[kFlagLines], length[kFlagLines];
  int count = 0;
  std::size_t lineStart = 0;  // of the line being looked for
  std::size_t scanned = 0;    // how far it has been searched for its end
  while (count < kFlagLines) {
    const char* base = buffer_.data() + begin_;
    const std::size_t have = end_ - begin_;
    const void* lf = std::memchr(base + scanned, '\n', have - scanned);
    if (lf != nullptr) {
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lf) - base);
      std::size_t n = at - lineStart;
      if (n > 0 && base[at - 1] == '\r') --n;
      start[count] = lineStart;
      length[count++] = n;
      lineStart = scanned = at + 1;
      continue;
    }
    scanned = have;
    if (Refill()) continue;
    // The last line of a file that does not end in a line end (the failed
    // refill may have moved the buffer).
    base = buffer_.data() + begin_;
    if (lineStart < have) {
      std::size_t n = have - lineStart;
      if (base[have - 1] == '\r') --n;
      start[count] = lineStart;
      length[count++] = n;
      lineStart = have;
    }
    break;
  }
  if (count == 0) return std::nullopt;
  FlagLines record;
  const char* base = buffer_.data() + begin_;
  for (int i = 0; i < count; ++i) record.line[i] = std::string_view(base + start[i], length[i]);
  record.count = count;
  record.number = ++records_;
  record.firstLine = (records_ - 1) * kFlagLines + 1;
  begin_ += lineStart;
  return record;
}

}  // namespace dalwick::common
