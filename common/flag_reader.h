// DALWICK.DAT read in large blocks, one flag at a time: the one reader of the
// flag file for the door's search, the manager and the node check.
#pragma once

#include <array>
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/caller_flag.h"

namespace dalwick::common {

/// One record as read. The lines are views into the reader's buffer, valid
/// until the reader is asked for the next record.
struct FlagLines {
  std::array<std::string_view, kFlagLines> line{};
  int count = 0;       // lines the record has: 5, or fewer where the file ends inside it
  long number = 0;     // the record's place in the file, from 1
  long firstLine = 0;  // the file's line number of its first line, from 1

  /// Whether the record has all five lines (an incomplete last record is no flag).
  bool Whole() const { return count == kFlagLines; }
  std::string_view CallerName() const { return line[1]; }
  /// The record as a flag of its own (lines it lacks are empty).
  CallerFlag Flag() const;
  /// The lines the record has, each ended by CR LF, as a rewrite keeps them.
  std::string Text() const;
};

/// Reads a flag file from a stream in blocks of a megabyte, never whole, and
/// yields its records one by one; each line ends at CR LF, a bare LF or the
/// end of the file. A read that fails ends the records and is kept in
/// ReadError(), so the caller tells a damaged file from its end.
class FlagFileReader {
 public:
  explicit FlagFileReader(std::istream& in) : in_(in), buffer_(kBlock) {}

  /// The next record, whole or cut short by the end of the file; nothing
  /// when no line is left or a read failed.
  std::optional<FlagLines> Next();
  /// True when nothing is left to read (the file ends here, or cannot be read on).
  bool AtEnd();
  /// The errno of a read that failed (EIO where the library gave none); 0 when none did.
  int ReadError() const { return readError_; }

 private:
  static constexpr std::size_t kBlock = 1 << 20;
  // Moves what is left to the front and reads more behind it; false at the
  // end of the file or on a failed read.
  bool Refill();

  std::istream& in_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
  int readError_ = 0;
  long records_ = 0;
};

}  // namespace dalwick::common
