// DALWICK.LOG, the delivery log: its name and its line.
#include "common/delivery_log.h"

#include <algorithm>

namespace dalwick::common {
namespace {

constexpr std::string_view kDownloaded = " Downloaded ";
constexpr std::string_view kOn = " On ";
constexpr std::string_view kAt = " At ";

bool Shaped(std::string_view text, std::string_view shape) {
  return text.size() == shape.size() &&
         std::equal(text.begin(), text.end(), shape.begin(),
                    [](char c, char s) { return s == '9' ? c >= '0' && c <= '9' : c == s; });
}

}  // namespace

std::string FormatDeliveryLine(const Delivery& d) {
  std::string line = d.userName;
  line += kDownloaded;
  line += d.filePath;
  line += kOn;
  line += d.date;
  line += kAt;
  line += d.time;
  line += ".\r\n";
  return line;
}

std::optional<Delivery> ParseDeliveryLine(std::string_view line) {
  // The end has a fixed width: " On MM-DD-YYYY At HH:MM:SS."
  constexpr std::size_t kTail = kOn.size() + 10 + kAt.size() + 8 + 1;
  if (line.size() < kTail + kDownloaded.size()) return std::nullopt;
  const std::string_view tail = line.substr(line.size() - kTail);
  if (!Shaped(tail, " On 99-99-9999 At 99:99:99.")) return std::nullopt;
  const std::string_view head = line.substr(0, line.size() - kTail);
  // The name comes first and a caller's name holds no " Downloaded "; the path may.
  const std::size_t downloaded = head.find(kDownloaded);
  if (downloaded == std::string_view::npos) return std::nullopt;
  return Delivery{.userName = std::string(head.substr(0, downloaded)),
                  .filePath = std::string(head.substr(downloaded + kDownloaded.size())),
                  .date = std::string(tail.substr(kOn.size(), 10)),
                  .time = std::string(tail.substr(kOn.size() + 10 + kAt.size(), 8))};
}

}  // namespace dalwick::common
