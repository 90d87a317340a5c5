// CALLINFO.BBS, both ways: 36 lines.
#include <algorithm>
#include <array>

#include "dropfile/dropfile_text.h"
#include "dropfile/text_lines.h"

namespace dalwick::dropfile {
namespace {

// Translates between the 36 text lines of CALLINFO.BBS and the caller session record. Decoding
// first asks for the file and, once called again with its bytes, fills the record line by line, so
// a later line can override an earlier one. Encoding runs the other way: CallInfoLines builds the
// lines in file order, and the decoder hands that same function to KeepLinesAsDecoded. The speed
// table in the decoder and SpeedCode are inverses and have to change together.
std::string Replaced(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

// A speed without a code goes out as it stands, which returns an unknown code such as "6"
// unchanged, because the decoder stored it as the speed.
std::string SpeedCode(const std::string& speed) {
  if (speed == "2400") return "0";
  if (speed == "300") return "1";
  if (speed == "1200") return "2";
  if (speed == "9600") return "3";
  if (speed == "19200") return "4";
  if (speed == "LOCAL") return "5";
  return speed;
}

// The lines the BBS gets back, from the session's values; the lines the door
// never interprets (10, 16, 18, 24, 27, 32, 34, 36) as they were read.
std::vector<std::string> CallInfoLines(const record::CallerSession& r) {
  return {
      r.userName,
      SpeedCode(r.connectSpeed),
      r.city,
      Decimal(r.securityLevel),
      Decimal(r.timeLeft),
      r.graphicsModeText,
      r.password,
      Decimal(r.userRecordNumber),
      Decimal(r.minutesUsed),
      LineAsRead(r, 10),
      r.loginTimeText,
      r.conferencesRegistered,
      Decimal(r.filesDownloadedToday),
      Decimal(r.dailyDownloadLimitK),
      Decimal(r.dailyDownloadK),
      LineAsRead(r, 16),
      r.homePhone,
      LineAsRead(r, 18),
      r.expertMode,
      r.defaultProtocol,
      r.lastNewFilesScanDate,
      Decimal(r.timesOn),
      Decimal(r.pageLength),
      LineAsRead(r, 24),
      Decimal(r.uploads),
      Decimal(r.downloads),
      LineAsRead(r, 27),
      r.connectionType,
      r.comPortText,
      r.birthDate,
      r.dteSpeed,
      LineAsRead(r, 32),
      r.connectionText,
      LineAsRead(r, 34),
      Decimal(r.nodeNumber),
      LineAsRead(r, 36),
  };
}

}  // namespace

Decoding DecodeCallInfo(record::CallerSession r, const DecodeInput& input) {
  r.dropFileType = record::DropFileType::kCallInfo;
  const std::string* bytes = input.File(0);
  if (bytes == nullptr) return DropFile(r, common::ErrorLocation::kCallInfoBbs);
  const DropFileLines f = LinesOf(r, *bytes, 36);

  r.userName = f.Line(1);
  // Indexed by the code digit: "3" gives 9600. The order is the format's, not ascending.
  static constexpr std::array<const char*, 5> kSpeeds = {"2400", "300", "1200", "9600", "19200"};
  const std::string code = f.Line(2);
  // The length test comes first, so an empty line never reaches code[0] and "10" is not taken for
  // code 1; the range test keeps the index within the five speeds.
  if (code.size() == 1 && code[0] >= '0' && code[0] <= '4') {
    r.connectSpeed = kSpeeds[static_cast<size_t>(code[0] - '0')];
  } else if (code == "5") {
    r.connectSpeed = "LOCAL";
    r.localMode = true;
  } else {
    r.connectSpeed = code;
  }
  r.city = f.Line(3);
  r.securityLevel = f.Number(4);
  r.minutesLeft = f.Number16(5);
  r.graphicsModeText = f.Line(6);
  r.colorMode = r.graphicsModeText == "COLOR";
  r.password = f.Line(7);
  r.userRecordNumber = f.Number(8);
  r.minutesUsed = f.Number16(9);
  r.loginTimeText = f.Line(11);
  // The fixture's "14:05 PM" becomes login time 14:05 and minute 14 * 60 + 5 = 845.
  LoginFromText(r, r.loginTimeText);
  r.conferencesRegistered = f.Line(12);
  r.filesDownloadedToday = f.Number(13);
  r.dailyDownloadLimitK = f.Number(14);
  r.dailyDownloadK = f.Number(15);
  r.homePhone = f.Line(17);
  r.lastDateOn = Replaced(f.Line(18).substr(0, 8), '/', '-');
  r.expertMode = f.Line(19);
  r.defaultProtocol = f.Line(20);
  r.lastNewFilesScanDate = f.Line(21);
  r.timesOn = f.Number16(22);
  r.pageLength = f.Number16(23);
  r.uploads = f.Number(25);
  r.downloads = f.Number(26);
  r.connectionType = f.Line(28);
  if (UpperCase(r.connectionType) == "LOCAL") {
    r.connectSpeed = "LOCAL";
    r.localMode = true;
  }
  r.comPortText = f.Line(29);
  PortFromText(r, r.comPortText);
  r.birthDate = f.Line(30);
  r.nodeNumber = 1;
  if (!f.Line(31).empty()) r.dteSpeed = f.Line(31);
  if (!f.Line(33).empty()) {
    r.connectionText = f.Line(33);
    r.errorCorrected = r.connectionText.find("MNP") != std::string::npos;
  }
  // A node number of zero or below is raised to 1.
  if (!f.Line(35).empty()) r.nodeNumber = std::max(f.Number16(35), 1);

  r.screenDisplay = true;
  // Comes after the assignments above, since CallInfoLines builds its lines from those fields.
  KeepLinesAsDecoded(r, CallInfoLines);
  return r;
}

// The clock goes unused: the time reaches the file through timeLeft and minutesUsed. Both counts
// must match the entries in CallInfoLines.
std::vector<FileWrite> EncodeCallInfo(const record::CallerSession& r, const platform::LocalTime&) {
  return WholeDropFile(r, CallInfoLines(r), {.written = 36, .lineCount = 36});
}

}  // namespace dalwick::dropfile
