// The search of DALWICK.DAT for the first caller flag that names the caller.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/caller_flag.h"

namespace dalwick::door {

/// The last word of the caller's full name: what follows its last blank once
/// trailing blanks are gone (the whole name when it has no blank).
std::string LastWord(std::string_view userName);

/// Tests A and B: the flag's name line holds the first name and the last word
/// of the full name, exactly as written. A caller without a name matches nothing.
bool FlagNamesCaller(std::string_view callerName, std::string_view firstName,
                     std::string_view userName);

/// Reads a flag file in large blocks, line by line (CR LF or a bare LF),
/// without loading it whole; a read that fails throws platform::FileFailure.
class FlagFileReader {
 public:
  explicit FlagFileReader(std::istream& in) : in_(in), buffer_(kBlock) {}
  /// The next line without its end (valid until the next call); false at the end.
  bool NextLine(std::string_view& line);

 private:
  static constexpr std::size_t kBlock = 1 << 20;
  bool Refill();

  std::istream& in_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
};

/// Scans from the reader's position for the first complete flag that names
/// the caller; an incomplete last record never matches.
std::optional<common::CallerFlag> FindCallerFlag(FlagFileReader& reader, std::string_view firstName,
                                                 std::string_view userName);

}  // namespace dalwick::door
