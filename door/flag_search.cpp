// The search of DALWICK.DAT for the first caller flag that names the caller.
#include "door/flag_search.h"

#include <cerrno>
#include <cstring>
#include <ios>

#include "common/cp437.h"
#include "common/text.h"
#include "platform/files/file_names.h"

namespace dalwick::door {

std::string LastWord(std::string_view userName) {
  const std::size_t end = userName.find_last_not_of(' ');
  if (end == std::string_view::npos) return {};
  userName = userName.substr(0, end + 1);
  const std::size_t blank = userName.rfind(' ');
  return std::string(blank == std::string_view::npos ? userName : userName.substr(blank + 1));
}

CallerNameMatcher::CallerNameMatcher(std::string_view firstName, std::string_view userName) {
  for (int i = 0; i < 256; ++i) {
    const auto ch = static_cast<std::uint8_t>(i);
    fold_[i] = common::Cp437FoldCase(ch);
    // A word of a name runs over letters, digits, apostrophes and hyphens, so
    // "O'Neil" and "Mcdonald-Jones" are one word each and "Smith, John" two.
    wordChar_[i] = common::IsCp437Letter(ch) || (ch >= '0' && ch <= '9') || ch == '\'' || ch == '-';
  }
  for (char c : common::TrimBlanks(firstName))
    first_ += static_cast<char>(fold_[static_cast<std::uint8_t>(c)]);
  for (char c : LastWord(userName)) last_ += static_cast<char>(fold_[static_cast<std::uint8_t>(c)]);
}

bool CallerNameMatcher::HoldsWord(std::string_view line, std::string_view word) const {
  const std::size_t length = word.size();
  if (line.size() < length) return false;
  const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(line[i]); };
  const auto head = static_cast<std::uint8_t>(word[0]);
  for (std::size_t i = 0; i + length <= line.size(); ++i) {
    if (fold_[at(i)] != head) continue;
    std::size_t k = 1;
    while (k < length && fold_[at(i + k)] == static_cast<std::uint8_t>(word[k])) ++k;
    if (k < length) continue;
    const bool startsWord = i == 0 || !wordChar_[at(i - 1)];
    const bool endsWord = i + length == line.size() || !wordChar_[at(i + length)];
    if (startsWord && endsWord) return true;
  }
  return false;
}

bool CallerNameMatcher::Matches(std::string_view nameLine) const {
  // A caller without a last word has no name: such a caller gets nothing. A
  // caller without a first name (a one-word name) is known by the last word.
  if (!HasName()) return false;
  return (first_.empty() || HoldsWord(nameLine, first_)) && HoldsWord(nameLine, last_);
}

bool FlagNamesCaller(std::string_view callerName, std::string_view firstName,
                     std::string_view userName) {
  return CallerNameMatcher(firstName, userName).Matches(callerName);
}

bool FlagFileReader::Refill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // A line longer than the buffer: the buffer grows to hold it.
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  std::streamsize got = 0;
  try {
    errno = 0;
    got = in_.rdbuf()->sgetn(buffer_.data() + end_,
                             static_cast<std::streamsize>(buffer_.size() - end_));
  } catch (const std::ios_base::failure&) {
    // A file that cannot be read (a folder in its place, a bad disk) is a
    // run-time error like one that cannot be opened, not the end of the flags.
    throw platform::FileFailure{platform::RunTimeErrorNumber(errno != 0 ? errno : EIO)};
  }
  if (got <= 0) {
    eof_ = true;
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  return true;
}

bool FlagFileReader::NextLine(std::string_view& line) {
  std::size_t scanned = begin_;
  for (;;) {
    const void* lf = std::memchr(buffer_.data() + scanned, '\n', end_ - scanned);
    if (lf != nullptr) {
      const std::size_t at = static_cast<const char*>(lf) - buffer_.data();
      std::size_t length = at - begin_;
      if (length > 0 && buffer_[at - 1] == '\r') --length;
      line = std::string_view(buffer_.data() + begin_, length);
      begin_ = at + 1;
      return true;
    }
    const std::size_t pending = end_ - begin_;
    if (!Refill()) break;
    scanned = begin_ + pending;
  }
  if (begin_ == end_) return false;
  // The last line of a file that does not end in a line end.
  std::size_t length = end_ - begin_;
  if (buffer_[end_ - 1] == '\r') --length;
  line = std::string_view(buffer_.data() + begin_, length);
  begin_ = end_;
  return true;
}

std::optional<common::CallerFlag> FindCallerFlag(FlagFileReader& reader, std::string_view firstName,
                                                 std::string_view userName) {
  const CallerNameMatcher caller(firstName, userName);
  if (!caller.HasName()) return std::nullopt;
  std::string_view line;
  std::string separator;
  for (;;) {
    if (!reader.NextLine(line)) return std::nullopt;
    separator.assign(line);
    if (!reader.NextLine(line)) return std::nullopt;
    if (!caller.Matches(line)) {
      // Not this caller: skip the rest of the record (it must still be whole).
      for (int i = 0; i < 3; ++i) {
        if (!reader.NextLine(line)) return std::nullopt;
      }
      continue;
    }
    common::CallerFlag flag;
    flag.separatorLine = std::move(separator);
    flag.callerName = line;
    for (std::string* field : {&flag.createdLine, &flag.filePath, &flag.comments}) {
      if (!reader.NextLine(line)) return std::nullopt;
      *field = line;
    }
    return flag;
  }
}

}  // namespace dalwick::door
