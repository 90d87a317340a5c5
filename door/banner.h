// The door's greeting and its sixteen-line banner of nested frames and block letters.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace dalwick::door {

/// "Good Morning, " (before 12), "Good Afternoon, " (12 on) or "Good Evening, "
/// (18 on) + the first name without leading blanks + "!  Welcome To.....".
std::string GreetingText(int hour, std::string_view firstName);

/// The banner: sixteen lines of 67 code page 437 characters, the word DALWICK
/// in shadowed block letters inside nested frames, and a credit line.
const std::array<std::string, 16>& BannerLines();

}  // namespace dalwick::door
