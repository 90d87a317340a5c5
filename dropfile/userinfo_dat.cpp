// USERINFO.DAT, both ways: 19 lines, read over the DOOR.SYS beside it;
// only USERINFO.DAT goes back.
#include <algorithm>

#include "dropfile/dropfile_text.h"
#include "dropfile/text_lines.h"

namespace dalwick::dropfile {

namespace {

// The lines the BBS gets back, from the session's values; the lines the door
// never interprets (3, 7, 9, 11 to 14, 16 to 18) as they were read.
std::vector<std::string> UserInfoLines(const record::CallerSession& r) {
  return {
      r.userName,
      r.connectSpeed,
      LineAsRead(r, 3),
      r.ansiNgText,
      YesNo(r.errorCorrected),
      r.loginTimeText,
      LineAsRead(r, 7),
      Decimal(r.timeLeft),
      LineAsRead(r, 9),
      Decimal(r.lastConference),
      LineAsRead(r, 11),
      LineAsRead(r, 12),
      LineAsRead(r, 13),
      LineAsRead(r, 14),
      r.alias,
      LineAsRead(r, 16),
      LineAsRead(r, 17),
      LineAsRead(r, 18),
      TrimBlanks(r.lastNewFilesScanDate),
  };
}

}  // namespace

Decoding DecodeUserInfo(record::CallerSession r, const DecodeInput& input) {
  // USERINFO.DAT carries only part of the caller; the DOOR.SYS beside it
  // gives the rest, and USERINFO.DAT's own lines win.
  r.savedDropFilePath = r.dropFilePath;
  r.dropFilePath = r.dropFilePath.substr(0, r.dropFilePath.size() -
                                                std::min<std::size_t>(r.dropFilePath.size(), 12)) +
                   "DOOR.SYS";
  const std::vector<std::string> doorSys(
      input.files.begin(), input.files.begin() + std::min<std::size_t>(input.files.size(), 1));
  Decoding beside =
      CodecForType(record::DropFileType::kDoorSys)
          ->decode(std::move(r), {.files = doorSys, .now = input.now, .env = input.env});
  if (!std::holds_alternative<record::CallerSession>(beside)) return beside;
  r = std::get<record::CallerSession>(std::move(beside));
  r.dropFilePath = r.savedDropFilePath;

  r.dropFileType = record::DropFileType::kUserInfo;
  const std::string* bytes = input.File(1);
  if (bytes == nullptr) return DropFile(r, common::ErrorLocation::kUserinfoDat);
  const DropFileLines f = LinesOf(r, *bytes, 19);

  r.userName = f.Line(1);
  r.connectSpeed = f.Line(2);
  r.ansiNgText = f.Line(4);
  r.errorCorrected = f.Yes(5);
  r.loginTimeText = f.Line(6);
  LoginFromText(r, r.loginTimeText);
  r.minutesLeft = f.Number16(8);
  r.lastConference = f.Number16(10);
  r.alias = f.Line(15);
  r.lastNewFilesScanDate = f.Line(19);
  KeepLinesAsDecoded(r, UserInfoLines);
  return r;
}

std::vector<FileWrite> EncodeUserInfo(const record::CallerSession& r, const platform::LocalTime&) {
  return WholeDropFile(r, UserInfoLines(r), {.written = 19, .lineCount = 19});
}

}  // namespace dalwick::dropfile
