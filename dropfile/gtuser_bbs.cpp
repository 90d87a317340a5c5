// GTUSER.BBS: one line of blank-separated fields; the BBS gets nothing back.
#include <algorithm>
#include <array>
#include <limits>

#include "dropfile/dropfile_text.h"
#include "dropfile/text_lines.h"

namespace dalwick::dropfile {
namespace {

std::string Replaced(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

// A minutes figure kept to the 16-bit field the BBS's files give it.
int Clamp16(long long value) {
  return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<std::int16_t>::min(),
                                                std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

Decoding DecodeGtUser(record::CallerSession r, const DecodeInput& input) {
  r.dropFileType = record::DropFileType::kGtUser;
  const std::string* bytes = input.File(0);
  if (bytes == nullptr) return DropFile(r, common::ErrorLocation::kGtuserBbs);
  const DropFileLines f = LinesOf(r, *bytes, 1);
  const std::string line = f.Line(1);

  const unsigned char c = line.empty() ? 0 : static_cast<unsigned char>(line[0]);
  if (c >= '0' && c <= '9')
    r.securityLevel = 110 - c;
  else if (c >= 'A' && c <= 'Z')
    r.securityLevel = 117 - c;
  else if (c >= 'a' && c <= 'z')
    r.securityLevel = 123 - c;
  else
    r.securityLevel = 63;

  // Blank k (1-based position, 0 when missing): each searched from one past
  // the one before, the seventh from two past the sixth. A line with too few
  // blanks leaves the fields from the first missing blank on empty.
  std::array<size_t, 10> blank{};
  for (size_t k = 1; k < blank.size(); ++k) {
    const size_t from = k == 1 ? 0 : blank[k - 1] + (k == 7 ? 1 : 0);
    if (k > 1 && blank[k - 1] == 0) break;
    const size_t at = from < line.size() ? line.find(' ', from) : std::string::npos;
    if (at == std::string::npos) break;
    blank[k] = at + 1;
  }
  auto field = [&](size_t k) -> std::string {
    if (blank[k] == 0 || blank[k + 1] == 0) return {};
    return TrimBlanks(std::string_view(line).substr(blank[k], blank[k + 1] - blank[k] - 1));
  };

  r.firstName = field(1);
  r.lastName = Replaced(field(2), ';', ' ');
  r.userName = r.firstName + " " + r.lastName;
  const std::string speed = field(4);
  const size_t comma = speed.find(',');
  if (comma != std::string::npos) {
    r.dteSpeed = TrimBlanks(speed.substr(0, comma));
    r.connectSpeed = TrimBlanks(speed.substr(comma + 1));
  } else {
    r.connectSpeed = speed;
  }
  if (speed.find("LOCAL") != std::string::npos) {
    r.connectSpeed = "LOCAL";
    r.localMode = true;
  }
  r.colorMode = field(5) == "ANSI";
  r.lastDateOn = field(6);
  const long long allowedA = record::TextToNumber(field(7));
  const long long allowedB = record::TextToNumber(field(8));
  r.loginTime = line.size() >= 5 ? line.substr(line.size() - 5) : line;
  r.loginMinute = record::LoginMinuteOf(r.loginTime);

  // A caller who logged on before midnight has been on since then, not for minus a day.
  long long sinceLogon = (input.now.hour * 60 + input.now.minute) - r.loginMinute;
  if (sinceLogon < 0) sinceLogon += 1440;
  r.minutesLeft = Clamp16(std::min(allowedA, allowedB) - sinceLogon);
  r.screenDisplay = true;
  return r;
}

}  // namespace dalwick::dropfile
