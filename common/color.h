// The sixteen PC text colours, by the numbers the door and the manager use.
#pragma once

#include <cstdint>

namespace dalwick::common {

/// A PC text colour; foregrounds take all sixteen, backgrounds the first eight.
enum class Color : std::uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kBrightWhite = 15,
};

/// The colour's number (0..15).
constexpr int ColorNumber(Color color) {
  return static_cast<int>(color);
}

/// Foreground and background of a text, and whether it blinks.
struct Colors {
  Color fg = Color::kBrightWhite;
  Color bg = Color::kBlack;
  bool blink = false;
};

}  // namespace dalwick::common
