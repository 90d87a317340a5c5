// DALWICK.DAT, the caller flag file: its names, its five-line record and the
// line that says when a flag was created, as both programs write and read them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dalwick::common {

/// The flag file and the copy the manager keeps of it before a rewrite, in
/// the folder of the program that uses them.
inline constexpr std::string_view kFlagFileName = "DALWICK.DAT";
inline constexpr std::string_view kFlagBackupName = "DALWICK.BAK";

/// Lines in one flag.
inline constexpr int kFlagLines = 5;

/// One flag of DALWICK.DAT.
struct CallerFlag {
  std::string separatorLine;
  std::string callerName;
  std::string createdLine;
  std::string filePath;
  std::string comments;
};

/// The first line of every flag the manager writes: 79 hyphens.
std::string SeparatorLine();

/// The five lines of a flag as they are appended to the file, each with CR LF.
std::string FormatCallerFlag(const CallerFlag& flag);

/// When a flag was saved, as its created line spells it.
struct FlagCreated {
  std::string date;  // MM-DD-YYYY
  std::string time;  // HH:MM:SS, 24-hour
};

/// "Flag Was Created On: MM-DD-YYYY At: HH:MM:SS."
std::string FormatCreatedLine(const FlagCreated& created);

/// The date and time of a created line as FormatCreatedLine writes it;
/// nothing for any other line (a flag written by hand may hold anything).
std::optional<FlagCreated> ParseCreatedLine(std::string_view line);

}  // namespace dalwick::common
