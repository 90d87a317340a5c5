// The add dialogue: a caller's name, the file to send and a comment, appended to DALWICK.DAT.
#include "manager/add_flag.h"

#include <cstdio>

#include "manager/dissolve.h"
#include "manager/fade.h"
#include "manager/flag_file.h"
#include "manager/proper_case.h"
#include "manager/record_display.h"
#include "manager/typewriter.h"
#include "manager/window.h"

namespace dalwick::manager {

using enum Color;
namespace {

// Leads the sysop through adding a caller flag and appends it to DALWICK.DAT. AddFlag opens the
// file, asks for the name, has AskPath repeat until it gets a readable plain file, shows what the
// search found and asks for a comment. After the summary is confirmed, MakeCallerFlag builds the
// record that is appended. Until that append, the steps here only read the disk and draw on the
// screen.
std::string CreatedLine(const platform::LocalTime& now) {
  return common::FormatCreatedLine(
      {.date = platform::DateText(now), .time = platform::TimeText(now)});
}

// The name of the file a path names, for a search that found nothing.
std::string LastPart(std::string_view path) {
  // The colon counts as a separator too, so "C:TAMSEL.ARJ" gives "TAMSEL.ARJ". A path without
  // separators comes back whole.
  const size_t slash = path.find_last_of("\\/:");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string AskPath(ManagerParts& parts) {
  ManagerConsole& console = parts.console;
  // A path that passes the check is the only way out of this loop.
  for (;;) {
    console.Locate(4, 1);
    console.Color(kLightGreen, kBlack);
    console.Print("Enter The Complete Path And Filename You Wish To Send To This Caller.");
    console.Print("IE: C:\\REG\\TAMSEL.ARJ");
    console.Print("The Path And File May Be Located Anywhere You Wish, But Must Exist. ");
    console.Print("It Is Not Necessary For The File To Be In A SFFILES Directory.");
    DrawWindow(parts.video, {.interior = {.top = 10, .left = 4, .bottom = 10, .right = 78},
                             .title = " Enter The Path/Filename You Wish To Send ",
                             .border = kLightMagenta,
                             .titleColour = kLightRed});
    console.Locate(10, 6);
    console.Color(kBrightWhite, kBlack);
    std::string path = console.ReadItem();
    // A pipe or a device opens too, but is no file a caller can be sent.
    if (IsReadablePlainFile(parts.disk, path)) return path;
    // Clearing starts at row 4, so the caller's name typed on row 2 stays in view while the path
    // is asked for again.
    ClearArea(parts.video, {.top = 4, .left = 1, .bottom = 11, .right = 79}, kAllBlack);
    TypePrint(parts.video, "Invalid Input, Path Or File Not Found!", {.row = 8, .col = 2},
              {.delay = 30, .typing = {kLightRed}, .final = {kBrightWhite}});
    parts.video.Hold(std::chrono::seconds(2));
    ClearArea(parts.video, {.top = 7, .left = 1, .bottom = 9, .right = 79}, kAllBlack);
  }
}

}  // namespace

common::CallerFlag MakeCallerFlag(std::string name, std::string_view path, std::string comment,
                                  const platform::LocalTime& now) {
  // Both texts are by-value parameters, so capitalising them in place leaves the caller's strings
  // alone.
  ProperCase(name);
  ProperCase(comment);
  return common::CallerFlag{common::SeparatorLine(), TrimBlanks(name), CreatedLine(now),
                            UpperCase(path), TrimBlanks(comment)};
}

std::string SingleText(std::int64_t size) {
  // A float holds 24 significant bits, so large sizes are rounded here: 123456789 becomes
  // 123456792.
  const float value = static_cast<float>(size);
  // Whole numbers below 1e7 fit a float exactly, so 9999999 prints digit for digit.
  if (value < 1e7f && value > -1e7f) return std::to_string(static_cast<long long>(value));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6E", static_cast<double>(value));
  std::string text = buffer;
  const size_t e = text.find('E');
  std::string mantissa = text.substr(0, e);
  while (mantissa.back() == '0') mantissa.pop_back();
  // 10000000 is first "1.000000E+07". Dropping the zeros leaves "1.", and dropping the point gives
  // "1E+07".
  if (mantissa.back() == '.') mantissa.pop_back();
  return mantissa + text.substr(e);
}

void AddFlag(ManagerParts& parts) {
  ManagerConsole& console = parts.console;
  console.Color(kBrightWhite, kBlack);
  console.ClearScreen();
  FlagAppender file;
  const std::string flagFile = parts.disk.HostPath(common::kFlagFileName);
  // Opened before the first question, so the sysop learns of an unusable file before typing
  // anything.
  if (file.Open(flagFile) != 0) {
    ShowNotice(parts, kCannotOpenText);
    return;
  }

  DrawWindow(parts.video, {.interior = {.top = 2, .left = 4, .bottom = 2, .right = 32},
                           .title = " Enter Caller's Name ",
                           .border = kLightBlue,
                           .titleColour = kLightRed});
  console.Locate(2, 6);
  std::string name = console.ReadItem();

  const std::string path = AskPath(parts);

  SearchRecord found;
  // The file can vanish after AskPath accepted it. The name is then taken from the path, with size
  // 0 and time 00:00:00. These values are for display and do not go into the flag.
  const int error = FindFirst(parts.disk, found, path, 0);
  const std::string foundName = error == 0 ? SearchName(found) : LastPart(path);
  const std::string foundSize = SingleText(error == 0 ? SearchSize(found) : 0);
  const std::string foundTime = error == 0 ? SearchTime(found) : "00:00:00";
  console.Locate(13, 2);
  console.Color(kBrightWhite, kBlack);
  console.Print(" File Found............");
  console.Color(kLightGreen, kBlack);
  console.Print("  " + foundName + "    " + foundSize + "    " + foundTime);

  DrawWindow(parts.video, {.interior = {.top = 17, .left = 4, .bottom = 17, .right = 78},
                           .title = " Enter Comment You Wish To Add To This Flag",
                           .border = kYellow,
                           .titleColour = kLightRed});
  console.Locate(17, 6);
  console.Color(kLightGreen, kBlack);
  std::string comment = console.ReadWholeLine();

  FadeScreen(parts.video, kAllBlack);
  const platform::LocalTime shown = console.Clock().Now();
  console.Locate(2, 1);
  console.Color(kYellow, kBlack);
  console.Print("Caller Flag Information.....");
  // Changed in place before printing, so the sysop confirms the capitalised name that goes into
  // the flag. The comment is treated the same way below.
  ProperCase(name);
  console.Locate(4, 1);
  console.Color(kBrightWhite, kBlack);
  console.Print("Caller Flagged Name: " + name);
  console.Locate(5, 1);
  console.Color(kYellow, kBlack);
  console.Print(CreatedLine(shown));
  console.Locate(6, 1);
  console.Color(kLightGreen, kBlack);
  console.Print("Name Of File & Path: " + UpperCase(path));
  ProperCase(comment);
  console.Locate(7, 1);
  console.Color(kLightMagenta, kBlack);
  console.Print("Your Comments Added: " + comment);
  console.Locate(9, 1);
  console.Color(kBrightWhite, kBlack);
  console.PrintOn("Is The Above Correct? <Y/n>: ");
  const std::string answer = console.ReadItem();

  // Either case of Y saves. Other answers, an empty one included, skip the append and go on to the
  // closing fade.
  if (UpperCase(answer) == "Y") {
    // The clock is read again here, so the saved creation line can be later than the one on the
    // screen.
    const common::CallerFlag flag = MakeCallerFlag(name, path, comment, console.Clock().Now());
    // Appended to the file the name stands for now: a purge may have put a new
    // DALWICK.DAT in place while the sysop typed.
    if (file.Append(common::FormatCallerFlag(flag)) != 0) {
      ShowNotice(parts, kNotSavedText);
      return;
    }
  }
  FadeScreen(parts.video, kAllBlack);
}

}  // namespace dalwick::manager
