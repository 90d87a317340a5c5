// The run-time error handler: the banner, the error text table and TOLVANE.ERR.
#include "console/error_handler.h"

#include <chrono>
#include <cstdio>

#include "common/program_exit.h"
#include "platform/screen/big_text.h"

namespace dalwick::console {
namespace {

// The text is a view of a string literal, so what ErrorText returns stays valid for the whole run
// and needs no copy.
struct ErrorEntry {
  int number;
  std::string_view text;
};

// The numbers have gaps, such as 8 and 12, so an entry is found by its number and not by its
// position. If a number were entered twice, the first entry would win.
constexpr ErrorEntry kErrors[] = {
    {1, "NEXT without FOR"},    {2, "Syntax Error"},           {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},         {5, "Illegal Function Call"},  {6, "Overflow"},
    {7, "Out of Memory"},       {9, "Subscript out of range"}, {10, "Duplicate Definition"},
    {11, "Division by Zero"},   {13, "Type Mismatch"},         {14, "Out of String Space"},
    {24, "Device Timeout"},     {26, "FOR without NEXT"},      {29, "WHILE without WEND"},
    {30, "WEND without WHILE"}, {50, "FIELD overflow"},        {52, "Bad File Number"},
    {53, "File not found"},     {54, "Bad File Mode"},         {55, "File already OPEN"},
    {57, "Device I/O Error"},   {58, "File Already Exists"},   {61, "Disk Full"},
    {62, "Input Past End"},     {63, "Bad record number"},     {64, "Bad file name"},
    {68, "Device unavailable"}, {70, "Permission denied"},     {75, "Path/File access error"},
    {76, "Path not found"},
};

// The banner colour: blinking bright white on red.
constexpr int kBannerFg = 31, kBannerBg = 4;

}  // namespace

std::string_view ErrorText(int errNumber) {
  for (const ErrorEntry& entry : kErrors) {
    if (entry.number == errNumber) return entry.text;
  }
  return "Undefined error";
}

// The clear has to come first, as it would wipe the banner. Nothing here calls Present;
// ReportRuntimeError does so through its first PutLocalText.
void DrawErrorBanner(Console& console) {
  console.screen.Clear(platform::Attribute(7, 0));
  console.screen.Beep();
  platform::BigText(
      console.screen, "ERROR!",
      {.row = 8, .col = 20, .attr = platform::PackAttr(kBannerFg, kBannerBg), .fill = "#"});
}

// Text that reaches the right edge is cut off and does not wrap. Reading the bytes as unsigned
// keeps characters above 127 in the range 128..255. The row is not checked here.
void WriteLocalText(Console& console, int row, int col, std::string_view text, std::uint8_t attr) {
  for (unsigned char ch : text) {
    if (col > platform::CellScreen::kCols) break;
    console.screen.Put(row, col++, platform::Cell{ch, attr});
  }
  console.screen.SetCursor(row, col);
}

void PutLocalText(Console& console, int row, int col, std::string_view text, std::uint8_t attr) {
  WriteLocalText(console, row, col, text, attr);
  console.screen.Present();
}

void ReportRuntimeError(Console& console, int errNumber, ErrorLocation location,
                        std::string_view detail) {
  // Done before anything is reported, so that later output through DisplayAt stays off the
  // caller's line and does appear on the local screen, even if the sysop had switched the display
  // off.
  if (common::SwitchesToLocal(location)) {
    console.session.localMode = true;
    console.session.screenDisplay = true;
  }
  const std::string_view text = ErrorText(errNumber);
  // A door run headless by a BBS: the host's log or the journal hears why.
  // Built by appends: GCC 12 at -O3 misreads the joins of temporaries (-Wrestrict).
  std::string line = "dalwick: error ";
  line += std::to_string(errNumber);
  line += " (";
  line += text;
  line += ')';
  if (location != ErrorLocation::kNone) {
    line += " at location ";
    line += std::to_string(common::LocationNumber(location));
  }
  if (!detail.empty()) {
    line += ' ';
    line += detail;
  }
  // The host is told before the drawing and the wait, so the message does not depend on either of
  // them finishing.
  console.messages->Say(line);
  DrawErrorBanner(console);
  PutLocalText(console, 20, 20, text, platform::PackAttr(28, 0));
  // Starts right behind the error text: "Disk Full" has nine characters, so this part begins in
  // column 29.
  PutLocalText(console, 20, 20 + static_cast<int>(text.size()), "  Aborting.......",
               platform::Attribute(15, 0));
  if (!detail.empty()) PutLocalText(console, 22, 1, detail, platform::Attribute(7, 0));
  console.screen.SetCursor(21, 1);
  console.screen.Present();

  // Two seconds, or less if the sysop presses a key.
  for (int step = 0; step < 20; ++step) {
    // The key is polled before each of the 20 pauses of 100 ms, so one already waiting ends the
    // loop at once. The key is consumed.
    if (!console.keyboard.ReadKey().empty()) break;
    console.clock.Sleep(std::chrono::milliseconds(100));
  }

  WriteErrorLogLine(console, errNumber, location);
}

void WriteErrorLogLine(Console& console, int errNumber, ErrorLocation location) {
  // Only a file failure is absorbed here, with its number looked up in the same error table; any
  // other exception goes on to the caller.
  try {
    AppendErrorLog(console, HandlerErrorLine(errNumber, common::LocationNumber(location),
                                             console.clock.Now()));
  } catch (const platform::FileFailure& failure) {
    // A log that cannot be written is not trapped again; the host's log hears of it.
    console.messages->Say("dalwick: cannot write the error log " + ErrorLogPath(console) + ": " +
                          std::string(ErrorText(failure.errNumber)));
  }
}

// Does not return: once the report is shown and logged, it throws, so the stack unwinds and
// destructors run on the way out. Use ReportRuntimeError where control has to come back.
void RuntimeErrorHandler(Console& console, int errNumber, ErrorLocation location,
                         std::string_view detail) {
  ReportRuntimeError(console, errNumber, location, detail);
  throw common::ProgramExit{1};
}

}  // namespace dalwick::console
