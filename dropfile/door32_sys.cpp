// DOOR32.SYS, both ways: the 11 lines today's hosts write (CR LF or bare
// LF), taken as loosely as the hosts fill them; only the time left (line 9)
// goes back changed, every other line as read.
#include <algorithm>

#include "dropfile/dropfile_text.h"
#include "dropfile/text_lines.h"

namespace dalwick::dropfile {
namespace {

constexpr int kDoor32Lines = 11;
constexpr int kTimeLine = 9;
// A missing DOOR32.SYS is reported like a missing DOOR.SYS.
constexpr int kMinutesPerDay = 1440;
constexpr int kSecondsPerDay = 86400;

// Line 9 holds minutes; some hosts write seconds. A figure past a day of
// minutes that is at most a day of seconds is seconds.
bool InSeconds(int value) {
  return value > kMinutesPerDay && value <= kSecondsPerDay;
}

// The minutes left line 9 gives: minutes as they are, seconds as whole
// minutes, anything larger a day, nothing below 0.
int MinutesLeftOf(int value) {
  if (value < 0) return 0;
  if (value <= kMinutesPerDay) return value;
  if (InSeconds(value)) return value / 60;
  return kMinutesPerDay;
}

// The lines as read, line 9 with the time left in the unit the host used.
std::vector<std::string> Door32Lines(const record::CallerSession& r) {
  std::vector<std::string> lines = r.kept.linesAsRead;
  if (lines.size() < static_cast<std::size_t>(kTimeLine)) lines.resize(kTimeLine);
  const bool seconds = InSeconds(record::TextToNumber(lines[kTimeLine - 1]));
  lines[kTimeLine - 1] = Decimal(seconds ? r.timeLeft * 60 : r.timeLeft);
  return lines;
}

}  // namespace

Decoding DecodeDoor32(record::CallerSession r, const DecodeInput& input) {
  r.dropFileType = record::DropFileType::kDoor32;
  const std::string* bytes = input.File(0);
  if (bytes == nullptr) return DropFile(r, common::ErrorLocation::kDoorSys);
  const DropFileLines f = LinesOf(r, *bytes, kDoor32Lines);

  r.commType = f.Number16(1);
  r.commHandle = f.Line(2).empty() ? -1 : f.Number(2);
  r.baudText = f.Line(3);
  r.connectSpeed = r.baudText;
  r.dteSpeed = r.baudText;
  r.hostSoftware = f.Line(4);
  r.userRecordNumber = f.Number(5);
  r.alias = f.Line(7);
  // The name the caller's flag is found by: the real name, else the handle.
  r.userName = f.Line(6).empty() ? r.alias : f.Line(6);
  r.securityLevel = f.Number(8);
  r.minutesLeft = MinutesLeftOf(f.Number(9));
  r.emulation = f.Number16(10);
  r.graphicsModeText = f.Line(10);
  if (r.emulation >= 1) {
    r.ansiGraphics = true;
    r.colorMode = true;
  }
  r.nodeNumber = std::max(f.Number16(11), 1);
  // Comm type 0 is a local session; the line chosen at start-up may still
  // find a remote caller on standard input and output. Any other type opens
  // port 1, which the line chooses by the comm type and handle.
  if (r.commType == 0) {
    r.connectSpeed = "LOCAL";
  } else {
    r.comPort = 1;
  }

  r.screenDisplay = true;
  LoginFromClock(r, input.now);
  r.timesOn = 1;
  r.lastDateOn = "01-01-80";
  KeepLinesAsDecoded(r, Door32Lines);
  return r;
}

std::vector<FileWrite> EncodeDoor32(const record::CallerSession& r, const platform::LocalTime&) {
  return WholeDropFile(r, Door32Lines(r), {.written = kDoor32Lines, .lineCount = kDoor32Lines});
}

}  // namespace dalwick::dropfile
