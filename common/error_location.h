// Where a run-time error arose, by the number the error log names.
#pragma once

#include <cstdint>

namespace dalwick::common {

/// The location of a run-time error as TOLVANE.ERR names it ("in Line 30"):
/// a drop-file reader reports its missing drop file at its own; any other
/// failure has none.
enum class ErrorLocation : std::int16_t {
  kNone = 0,
  kCallInfoBbs = 20,
  kDoorSys = 30,  // DOOR32.SYS too, which is read the same way
  kDorinfoDef = 40,
  kGtuserBbs = 45,
  kPcboardSys = 50,
  // USERS.SYS has none of its own in the design's table; 60 is one of the
  // numbers that switch the session to local, as PCBOARD.SYS's 50 does.
  kUsersSys = 60,
  kTribbsSys = 73,
  kUserinfoDat = 75,
  kSfdoorsDat = 120,
};

/// The location's number, as the error log writes it.
constexpr int LocationNumber(ErrorLocation location) {
  return static_cast<int>(location);
}

/// True for the locations whose failure is shown locally only (10, 20, ...
/// 70): the drop file is missing, so nothing more goes to the caller's line.
constexpr bool SwitchesToLocal(ErrorLocation location) {
  const int n = LocationNumber(location);
  return n >= 10 && n <= 70 && n % 10 == 0;
}

}  // namespace dalwick::common
