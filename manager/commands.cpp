// dalwadd's command line: its options, and the commands for scripts (add,
// list, remove, log) as one table that the usage text and the dispatch share.
#include "manager/commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include <sys/stat.h>

#include "common/caller_flag.h"
#include "common/caller_name.h"
#include "common/delivery_log.h"
#include "common/flag_reader.h"
#include "common/program_options.h"
#include "common/text.h"
#include "manager/add_flag.h"
#include "manager/command_text.h"
#include "manager/delivery_logs.h"
#include "manager/flag_file.h"
#include "manager/flag_rewrite.h"

namespace dalwick::manager {
namespace {

// Turns the words of the command line into options, and a command into one run whose return value
// is the exit code. ParseOptions leaves the words from the command on in Options::command;
// RunCommand looks the first of them up in kCommands, checks the argument count and calls the
// row's function. That function converts its texts to code page 437, works on the flag file or the
// logs through parts.disk, and sends results to parts.out and messages to parts.err. These
// functions index args unchecked, so they depend on RunCommand's count check.
int Usage(const CommandParts& parts, std::string_view problem) {
  return UsageError(parts.err, problem);
}

// Gives back the exit code so that a caller can write the message and leave in a single return
// statement.
int FileError(const CommandParts& parts, std::string_view file, std::string_view what) {
  parts.err << "dalwadd: " << file << ": " << what << "\n";
  return kExitFileError;
}

// A word of the command line as the flag file holds it, or the usage error
// that names it (`what`: "NAME", "TEXT").
std::optional<std::string> FileTextOf(const CommandParts& parts, std::string_view what,
                                      std::string_view word, int& status) {
  FileText text = ToFileText(word);
  if (!text.text) {
    // status is written only on this failing path; callers read it only when the result is empty.
    // The message joins both parts, as in "NAME is not valid UTF-8".
    status = Usage(parts, std::string(what) + " " + text.problem);
    return std::nullopt;
  }
  return std::move(text.text);
}

// The created line as YYYY-MM-DD HH:MM:SS; another line as it stands.
std::string CreatedColumn(std::string_view line) {
  const std::optional<common::FlagCreated> created = common::ParseCreatedLine(line);
  if (!created) return Column(line);
  const std::string& d = created->date;
  // The date is held as MM-DD-YYYY, so the year is cut from offset 6, the month from 0 and the day
  // from 3: 03-01-1994 becomes 1994-03-01. A date shorter than six characters would make substr
  // throw.
  return d.substr(6, 4) + "-" + d.substr(0, 2) + "-" + d.substr(3, 2) + " " + created->time;
}

// Every text goes through Column, which turns tabs into blanks, so a record keeps its five columns
// whatever its fields hold.
std::string ListLine(long number, const common::FlagLines& record) {
  return std::to_string(number) + "\t" + Column(record.line[1]) + "\t" +
         CreatedColumn(record.line[2]) + "\t" + Column(record.line[3]) + "\t" +
         Column(record.line[4]) + "\n";
}

// Opens a file of the folder for reading: a missing file is an empty one
// (no flags, no deliveries yet); anything else that cannot be read is an error.
std::optional<int> OpenForReading(const CommandParts& parts, std::string_view name,
                                  std::ifstream& in) {
  // An empty result covers two outcomes, which the caller tells apart by in.is_open(): open when
  // the file is there, still closed when it is missing.
  const std::string host = parts.disk.HostPath(name);
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return FileError(parts, name, std::strerror(errno));
  }
  // Tested before the open, because opening a pipe for reading would wait for a writer.
  if (!S_ISREG(st.st_mode)) return FileError(parts, name, "not a plain file");
  in.open(host, std::ios::binary);
  // A stream need not set errno when its open fails, and strerror(0) would describe a success, so
  // EACCES stands in for zero.
  if (!in.is_open()) return FileError(parts, name, std::strerror(errno != 0 ? errno : EACCES));
  return std::nullopt;
}

// All checks come before the flag file is opened, so a usage error or a bad path leaves
// DALWICK.DAT untouched.
int Add(const CommandParts& parts, const std::vector<std::string>& args) {
  // args[0] is the command itself, so four words mean that a COMMENT was given.
  const std::string comment = args.size() == 4 ? args[3] : "";
  // A flag is stored as one line for each field, so a line feed inside a text would break up the
  // record.
  for (const std::string& text : {args[1], args[2], comment}) {
    if (HasControlCharacters(text))
      return Usage(parts, "a flag's texts hold no control characters");
  }
  int status = kExitUsage;
  const std::optional<std::string> name = FileTextOf(parts, "NAME", args[1], status);
  if (!name) return status;
  const std::optional<std::string> note = FileTextOf(parts, "COMMENT", comment, status);
  if (!note) return status;
  // Trimmed for this test only: a name of blanks is refused, while any other is passed on with its
  // blanks.
  if (common::TrimBlanks(*name).empty()) return Usage(parts, "NAME is empty");
  const std::string& path = args[2];
  if (!IsReadablePlainFile(parts.disk, path)) {
    parts.err << "dalwadd: " << path << ": not an existing, readable plain file\n";
    return kExitBadPath;
  }
  const common::CallerFlag flag = MakeCallerFlag(*name, path, *note, parts.clock.Now());
  FlagAppender file;
  const std::string host = parts.disk.HostPath(common::kFlagFileName);
  int error = file.Open(host);
  // The append runs only after a successful open, so error keeps the code of the first step that
  // failed.
  if (error == 0) error = file.Append(common::FormatCallerFlag(flag));
  if (error != 0) return FileError(parts, common::kFlagFileName, std::strerror(error));
  return kExitDone;
}

int List(const CommandParts& parts, const std::vector<std::string>& args) {
  int status = kExitUsage;
  const std::optional<std::string> text =
      FileTextOf(parts, "TEXT", args.size() == 2 ? args[1] : "", status);
  if (!text) return status;
  std::ifstream in;
  if (const auto failed = OpenForReading(parts, common::kFlagFileName, in)) return *failed;
  // Not open and yet no failure means there is no flag file, which counts as nothing listed.
  if (!in.is_open()) return kExitNoMatch;
  const common::NameSearch search(*text);
  common::FlagFileReader reader(in);
  bool listed = false;
  while (const std::optional<common::FlagLines> record = reader.Next()) {
    if (!search.Matches(record->CallerName())) continue;
    parts.out << ListLine(record->number, *record);
    listed = true;
  }
  // Next gives nothing both at the end and after a read error, so the end of the loop does not
  // prove that the file was read through. Lines already printed stay; the exit code tells a script
  // that the list is incomplete.
  if (reader.ReadError() != 0) return FileError(parts, common::kFlagFileName, "read error");
  return listed ? kExitDone : kExitNoMatch;
}

// Whether `remove`'s argument picks the record: its number, or the caller
// it names as the door would offer them the flag.
struct Pick {
  // Exactly one of number and caller must be set, as Remove does: Picks dereferences caller
  // unchecked whenever number is empty.
  std::optional<long> number;
  std::optional<common::CallerNameMatcher> caller;
  bool Picks(const common::FlagLines& record) const {
    if (number) return record.number == *number;
    return caller->Matches(record.CallerName());
  }
};

// Reads the flag file twice: first only to see whether anything matches, then through FlagRewrite,
// which is handed each record to keep. The lines of the removed flags are gathered on the way and
// printed only after a successful commit, so a failed one never reports a flag as removed.
int Remove(const CommandParts& parts, const std::vector<std::string>& args) {
  Pick pick;
  const std::string& word = args[1];
  // A word made only of digits is always a flag number, so a caller with such a name cannot be
  // picked by name. The empty word is excluded first because all_of is true for an empty range and
  // stol would throw on it; it ends as "NAME is empty" below.
  if (!word.empty() &&
      std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Nine digits, at most 999999999, fit even a 32-bit long; a longer word becomes -1 instead of
    // risking an overflow exception from stol.
    pick.number = word.size() > 9 ? -1 : std::stol(word);
  } else {
    if (HasControlCharacters(word)) return Usage(parts, "NAME holds control characters");
    int status = kExitUsage;
    const std::optional<std::string> name = FileTextOf(parts, "NAME", word, status);
    if (!name) return status;
    if (common::TrimBlanks(*name).empty()) return Usage(parts, "NAME is empty");
    pick.caller = common::CallerNameMatcher::ForFullName(*name);
  }
  // Shared by three exits: no flag file, nothing found in the first look, and nothing left to take
  // in the second pass.
  const auto noSuchFlag = [&] {
    parts.err << "dalwadd: no flag " << word << " in " << common::kFlagFileName << "\n";
    return kExitNoMatch;
  };
  // A look first, so a remove that finds nothing leaves DALWICK.BAK as it is.
  {
    // The stream lives only in this block, so it is closed before the rewrite begins.
    std::ifstream in;
    if (const auto failed = OpenForReading(parts, common::kFlagFileName, in)) return *failed;
    if (!in.is_open()) return noSuchFlag();
    common::FlagFileReader reader(in);
    bool found = false;
    // One match is enough to go on, so the look stops there; the second pass takes all the records
    // that match.
    while (!found) {
      const std::optional<common::FlagLines> record = reader.Next();
      if (!record) break;
      found = pick.Picks(*record);
    }
    if (reader.ReadError() != 0) return FileError(parts, common::kFlagFileName, "read error");
    if (!found) return noSuchFlag();
  }
  FlagRewrite rewrite(parts.disk);
  RewriteStatus status = rewrite.Begin();
  std::string removed;
  if (status == RewriteStatus::kDone) {
    common::FlagFileReader& records = rewrite.Records();
    while (const std::optional<common::FlagLines> record = records.Next()) {
      // Matched afresh, since the file may have changed after the first look.
      if (pick.Picks(*record)) {
        removed += ListLine(record->number, *record);
      } else if (!rewrite.Keep(*record)) {
        break;
      }
    }
    // Another remove took the flag meanwhile: nothing to do.
    if (removed.empty()) return noSuchFlag();
    status = rewrite.Commit();
  }
  switch (status) {
    case RewriteStatus::kDone:
      parts.out << removed;
      return kExitDone;
    case RewriteStatus::kNotWritable:
      return FileError(parts, common::kFlagFileName, "cannot be written; nothing removed");
    case RewriteStatus::kBackupFailed:
      return FileError(parts, common::kFlagBackupName,
                       "could not be made or read; nothing removed");
    case RewriteStatus::kRewriteFailed:
      return FileError(parts, common::kFlagFileName,
                       "the new file could not be written; nothing removed");
    case RewriteStatus::kReplaced:
      return FileError(parts, common::kFlagFileName,
                       "replaced by another dalwadd meanwhile; nothing removed, try again");
  }
  // Reached only by a status that none of the cases above names.
  return kExitFileError;
}

// A delivery as one line of `log`: NAME, PATH and YYYY-MM-DD HH:MM:SS
// separated by tabs; a line that is no delivery as it stands.
std::string DeliveryColumns(std::string_view line) {
  const std::optional<common::Delivery> d = common::ParseDeliveryLine(line);
  if (!d) return Column(line) + "\n";
  // The date is cut up as in CreatedColumn, from MM-DD-YYYY to YYYY-MM-DD.
  return Column(d->userName) + "\t" + Column(d->filePath) + "\t" + d->date.substr(6, 4) + "-" +
         d->date.substr(0, 2) + "-" + d->date.substr(3, 2) + " " + d->time + "\n";
}

// Whether `log`'s TEXT picks the line: in the caller's name as list finds it, or in the path.
bool LogPicks(const common::NameSearch& search, std::string_view folded, std::string_view line) {
  const std::optional<common::Delivery> d = common::ParseDeliveryLine(line);
  // Without a parsed name and path the search runs over the whole line, so a damaged or foreign
  // line can still be found.
  if (!d) return search.Matches(line);
  // folded must already have gone through FoldCase, since only the path is folded here; Log does
  // that once, before its loop.
  return search.Matches(d->userName) ||
         common::FoldCase(d->filePath).find(folded) != std::string::npos;
}

int Log(const CommandParts& parts, const std::vector<std::string>& args) {
  int status = kExitUsage;
  const std::optional<std::string> text =
      FileTextOf(parts, "TEXT", args.size() == 2 ? args[1] : "", status);
  if (!text) return status;
  const common::NameSearch search(*text);
  const std::string folded = common::FoldCase(*text);
  // DALWICK.LOG and the logs rotated from it, oldest first.
  DeliveryLogReader reader(DeliveryLogFiles(parts.disk));
  bool listed = false;
  for (std::string line; reader.Next(line);) {
    if (!LogPicks(search, folded, line)) continue;
    parts.out << DeliveryColumns(line);
    listed = true;
  }
  // The problem text already begins with the name of the log, so FileError, which adds a name, is
  // not used. Lines from the logs read before the failure have been printed by then.
  if (!reader.problem().empty()) {
    parts.err << "dalwadd: " << reader.problem() << "\n";
    return kExitFileError;
  }
  return listed ? kExitDone : kExitNoMatch;
}

// One command of the table: its name, its arguments as the usage text
// spells them and how many it takes, its line of help, and what runs it.
struct Command {
  std::string_view name;
  std::string_view arguments;
  std::size_t fewest, most;  // words after the name
  std::string_view help;
  // Gets args with the command's name still at index 0, so its first argument is args[1].
  int (*run)(const CommandParts&, const std::vector<std::string>&);
};

// The rows appear in the help text in this order. A row's counts must agree with what its function
// indexes: Add reads args[2] without a test, so its fewest must stay at least 2.
constexpr Command kCommands[] = {
    {"add", "NAME PATH [COMMENT]", 2, 3, "flag NAME to be sent PATH", Add},
    {"list", "[TEXT]", 0, 1, "the flags whose name holds TEXT, one a line", List},
    {"remove", "NAME|NUMBER", 1, 1, "NAME's flags as the door finds them, or flag NUMBER", Remove},
    {"log", "[TEXT]", 0, 1, "the deliveries whose name or path holds TEXT", Log},
};

// An option and its line of help.
struct OptionHelp {
  std::string_view spelling, help;
};

// Serves the help text only; ParseOptions compares the spellings itself, so a new option has to be
// entered in both places.
constexpr OptionHelp kOptionHelp[] = {
    {"--dir FOLDER", "the door's folder (else $DALWICK_DIR, else this one)"},
    {"-h, --help", "this text"},
    {"-V, --version", "the version and the licence"},
};

// The blank added at the end keeps the help apart even from a text that is as wide as the column
// or wider.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text + " ";
}

}  // namespace

std::string UsageText() {
  // The column is as wide as the longest command with its arguments, here "add NAME PATH
  // [COMMENT]" with 23 characters. The options are padded to the same width but not measured; the
  // longest has 13.
  std::size_t width = 0;
  for (const Command& c : kCommands)
    width = std::max(width, c.name.size() + 1 + c.arguments.size());
  std::string text =
      "Usage: dalwadd [--dir FOLDER] [COMMAND [ARGUMENTS]]\n"
      "Without a command, the windowed manager (add, purge, review, search, log).\n"
      "\nCommands, for scripts:\n";
  for (const Command& c : kCommands) {
    text += "  " + Padded(std::string(c.name) + " " + std::string(c.arguments), width);
    text += c.help;
    text += "\n";
  }
  text += "\nOptions, before the command:\n";
  for (const OptionHelp& o : kOptionHelp) {
    text += "  " + Padded(std::string(o.spelling), width) + std::string(o.help) + "\n";
  }
  text +=
      "\n"
      "Works on DALWICK.DAT, DALWICK.BAK and DALWICK.LOG (and the rotated logs) in\n"
      "the folder; a relative PATH is found from there, as the door finds it.\n"
      "list prints NUMBER, NAME, CREATED (YYYY-MM-DD HH:MM:SS), PATH and COMMENT\n"
      "separated by tabs; remove prints the flags it removed the same way; log\n"
      "prints NAME, PATH and DELIVERED (YYYY-MM-DD HH:MM:SS).\n"
      "TEXT and NAME are compared without regard to case, as the door compares names.\n"
      "\n"
      "Exit codes: 0 done; 1 nothing listed, or no such flag to remove; 2 wrong\n"
      "options or arguments; 3 PATH is no existing, readable plain file; 4 the\n"
      "folder, DALWICK.DAT, DALWICK.BAK or DALWICK.LOG cannot be read or written.\n";
  return text;
}

std::string VersionText() {
  return common::VersionText("dalwadd");
}

// Stops at the first problem and leaves command empty. An empty command also stands for the
// windowed manager, so the caller has to look at problem first.
Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  std::size_t at = 0;
  for (; at < args.size(); ++at) {
    const std::string& word = args[at];
    // The "--" itself is skipped, and whatever follows becomes the command, even if it begins with
    // "-".
    if (word == "--") {
      ++at;
      break;
    }
    // An empty word ends the options too and becomes the command, while a lone "-" goes on and is
    // refused as unknown.
    if (word.empty() || word[0] != '-') break;
    // Help and version only set a flag and reading goes on, so a bad option after them is still
    // reported.
    if (word == "-h" || word == "--help") {
      options.help = true;
    } else if (word == "-V" || word == "--version") {
      options.version = true;
    } else if (word == "--dir") {
      if (at + 1 == args.size() || args[at + 1].empty()) {
        options.problem = "--dir needs a FOLDER";
        return options;
      }
      // The next word is taken whatever it looks like, so "--dir -h" names a folder "-h". When the
      // option is repeated, the last folder counts.
      options.folder = args[++at];
    } else if (word.starts_with("--dir=")) {
      options.folder = word.substr(6);
      if (options.folder->empty()) {
        options.problem = "--dir needs a FOLDER";
        return options;
      }
    } else {
      options.problem = "unknown option '" + word + "'";
      return options;
    }
  }
  // at is the first word that is no option: for --dir X list -a it is 2, and command becomes list,
  // -a. With no words left the range is empty.
  options.command.assign(args.begin() + static_cast<std::ptrdiff_t>(at), args.end());
  return options;
}

int UsageError(std::ostream& err, std::string_view problem) {
  err << common::UsageErrorText("dalwadd", problem);
  return kExitUsage;
}

int RunCommand(const CommandParts& parts, const std::vector<std::string>& args) {
  if (args.empty()) return Usage(parts, "no command");
  const std::string& name = args.front();
  for (const Command& c : kCommands) {
    if (name != c.name) continue;
    const std::size_t given = args.size() - 1;
    // given leaves out the command's name. Two words after list are one too many, so a TEXT with a
    // blank in it must be quoted in the shell.
    if (given < c.fewest || given > c.most) {
      return Usage(parts, std::string(c.name) + " takes " + std::string(c.arguments));
    }
    return c.run(parts, args);
  }
  return Usage(parts, "unknown command '" + name + "'");
}

}  // namespace dalwick::manager
