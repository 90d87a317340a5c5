// DALWICK.LOG, the delivery log: its name and its line, as the door writes it
// and the manager reads it back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dalwick::common {

/// The delivery log, in the door's folder.
inline constexpr std::string_view kDeliveryLogName = "DALWICK.LOG";

/// One delivery: who was sent which file, and when.
struct Delivery {
  std::string userName;
  std::string filePath;
  std::string date;  // MM-DD-YYYY
  std::string time;  // HH:MM:SS
};

/// "John Smith Downloaded C:\REG\KEY.ZIP On 03-07-1994 At 21:05:33." and CR LF.
std::string FormatDeliveryLine(const Delivery& delivery);

/// A line as FormatDeliveryLine writes it (without its line end); nothing
/// for any other line.
std::optional<Delivery> ParseDeliveryLine(std::string_view line);

}  // namespace dalwick::common
