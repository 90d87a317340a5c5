// The search of DALWICK.DAT for the first caller flag that names the caller.
#pragma once

#include <array>
#include <cstdint>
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

/// The caller as the flag search looks for them: the first name and the last
/// word of the full name, each to be found as a whole word of a flag's name
/// line, without regard to case (code page 437 letters included).
class CallerNameMatcher {
 public:
  CallerNameMatcher(std::string_view firstName, std::string_view userName);
  /// Whether the name line names the caller. A caller without a name matches nothing.
  bool Matches(std::string_view nameLine) const;
  /// False for a caller without a name, whom no line names.
  bool HasName() const { return !last_.empty(); }

 private:
  bool HoldsWord(std::string_view line, std::string_view word) const;

  std::array<std::uint8_t, 256> fold_{};
  std::array<bool, 256> wordChar_{};
  std::string first_, last_;
};

/// Whether the flag's name line names the caller (CallerNameMatcher, once).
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
