// dalwadd's commands for scripts: add, list, remove and log, without the windowed screen.
#include "manager/commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include <sys/stat.h>

#include "common/text.h"
#include "manager/add_flag.h"
#include "manager/flag_file.h"
#include "manager/flag_rewrite.h"
#include "platform/line/utf8_codec.h"

namespace dalwick::manager {

const char* const kCommandUsage =
    "Usage: dalwadd                          the windowed manager (add, purge, review, search)\n"
    "       dalwadd add NAME PATH [COMMENT]  flag NAME to be sent PATH\n"
    "       dalwadd list [TEXT]              the flags whose name holds TEXT, one a line\n"
    "       dalwadd remove NAME|NUMBER       remove the flags of NAME, or flag NUMBER\n"
    "       dalwadd log [TEXT]               the deliveries in DALWICK.LOG that hold TEXT\n"
    "       dalwadd --help | --version\n"
    "\n"
    "Works on DALWICK.DAT, DALWICK.BAK and DALWICK.LOG in the current folder.\n"
    "list prints NUMBER, NAME, CREATED (YYYY-MM-DD HH:MM:SS), PATH and COMMENT\n"
    "separated by tabs; remove prints the flags it removed the same way.\n"
    "TEXT and NAME are compared without regard to case.\n"
    "\n"
    "Exit codes: 0 done; 1 nothing listed, or no such flag to remove; 2 wrong\n"
    "arguments; 3 PATH is no existing, readable plain file; 4 DALWICK.DAT,\n"
    "DALWICK.BAK or DALWICK.LOG cannot be read or written.\n";

namespace {

bool HasControlCharacters(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
  });
}

// A text from the command line (UTF-8, or plain ASCII) in the code page 437
// that DALWICK.DAT holds; none when it has a character that code page lacks.
std::optional<std::string> ToFileText(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
    return std::string(text);
  }
  platform::Utf8Decoder decoder;
  std::string cp437 = decoder.Decode(text);
  if (decoder.pending() || platform::Cp437ToUtf8Terminal(cp437) != text) return std::nullopt;
  return cp437;
}

// A field of DALWICK.DAT as one column of the tab-separated output.
std::string Column(std::string_view text) {
  std::string out = platform::Cp437ToUtf8Terminal(text);
  std::replace(out.begin(), out.end(), '\t', ' ');
  return out;
}

// "Flag Was Created On: MM-DD-YYYY At: HH:MM:SS." as YYYY-MM-DD HH:MM:SS;
// another line as it stands.
std::string CreatedColumn(std::string_view line) {
  constexpr std::string_view kHead = "Flag Was Created On: ";
  constexpr std::string_view kAt = " At: ";
  if (line.size() == kHead.size() + 10 + kAt.size() + 9 && line.starts_with(kHead) &&
      line.substr(kHead.size() + 10, kAt.size()) == kAt && line.back() == '.') {
    const std::string_view date = line.substr(kHead.size(), 10);
    const std::string_view time = line.substr(kHead.size() + 10 + kAt.size(), 8);
    return std::string(date.substr(6, 4)) + "-" + std::string(date.substr(0, 2)) + "-" +
           std::string(date.substr(3, 2)) + " " + std::string(time);
  }
  return Column(line);
}

std::string ListLine(int number, const common::CallerFlag& flag) {
  return std::to_string(number) + "\t" + Column(flag.callerName) + "\t" +
         CreatedColumn(flag.createdLine) + "\t" + Column(flag.filePath) + "\t" +
         Column(flag.comments) + "\n";
}

int Usage(const CommandParts& parts, std::string_view problem) {
  parts.err << "dalwadd: " << problem << "\nTry 'dalwadd --help'.\n";
  return kExitUsage;
}

int FileError(const CommandParts& parts, std::string_view file, std::string_view what) {
  parts.err << "dalwadd: " << file << ": " << what << "\n";
  return kExitFileError;
}

// Opens a file of the folder for reading: a missing file is an empty one
// (no flags, no deliveries yet); anything else that cannot be read is an error.
std::optional<int> OpenForReading(const CommandParts& parts, std::string_view name,
                                  std::ifstream& in) {
  const std::string host = parts.disk.HostPath(name);
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return FileError(parts, name, std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) return FileError(parts, name, "not a plain file");
  in.open(host, std::ios::binary);
  if (!in.is_open()) return FileError(parts, name, std::strerror(errno != 0 ? errno : EACCES));
  return std::nullopt;
}

int Add(const CommandParts& parts, const std::vector<std::string>& args) {
  if (args.size() < 3 || args.size() > 4) return Usage(parts, "add takes NAME PATH [COMMENT]");
  const std::string comment = args.size() == 4 ? args[3] : "";
  for (const std::string& text : {args[1], args[2], comment}) {
    if (HasControlCharacters(text))
      return Usage(parts, "a flag's texts hold no control characters");
  }
  const std::optional<std::string> name = ToFileText(args[1]);
  const std::optional<std::string> note = ToFileText(comment);
  if (!name || !note) return Usage(parts, "NAME and COMMENT must be code page 437 characters");
  if (common::TrimBlanks(*name).empty()) return Usage(parts, "NAME is empty");
  const std::string& path = args[2];
  if (!IsReadablePlainFile(parts.disk, path)) {
    parts.err << "dalwadd: " << path << ": not an existing, readable plain file\n";
    return kExitBadPath;
  }
  const common::CallerFlag flag = MakeCallerFlag(*name, path, *note, parts.clock.Now());
  FlagAppender file;
  const std::string host = parts.disk.HostPath(kFlagFile);
  int error = file.Open(host);
  if (error == 0) error = file.Append(common::FormatCallerFlag(flag));
  if (error != 0) return FileError(parts, kFlagFile, std::strerror(error));
  return kExitDone;
}

int List(const CommandParts& parts, const std::vector<std::string>& args) {
  if (args.size() > 2) return Usage(parts, "list takes at most one TEXT");
  const std::optional<std::string> text = ToFileText(args.size() == 2 ? args[1] : "");
  if (!text) return Usage(parts, "TEXT must be code page 437 characters");
  std::ifstream in;
  if (const auto failed = OpenForReading(parts, kFlagFile, in)) return *failed;
  int number = 0;
  bool listed = false;
  FlagRecord record;
  while (in.is_open() && ReadFlagRecord(in, record)) {
    ++number;
    if (!NameHolds(record.flag.callerName, *text)) continue;
    parts.out << ListLine(number, record.flag);
    listed = true;
  }
  if (in.is_open() && in.bad()) return FileError(parts, kFlagFile, "read error");
  return listed ? kExitDone : kExitNoMatch;
}

// Whether `remove`'s argument picks the record: its number, or its name
// without regard to case and outer blanks.
struct Pick {
  std::optional<int> number;
  std::string name;
  bool Picks(int n, const common::CallerFlag& flag) const {
    if (number) return n == *number;
    return UpperCase(TrimBlanks(flag.callerName)) == name;
  }
};

int Remove(const CommandParts& parts, const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage(parts, "remove takes one NAME or NUMBER");
  Pick pick;
  const std::string& word = args[1];
  if (!word.empty() &&
      std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    pick.number = word.size() > 9 ? -1 : std::stoi(word);
  } else {
    const std::optional<std::string> name = ToFileText(word);
    if (!name || HasControlCharacters(word))
      return Usage(parts, "NAME must be code page 437 characters");
    pick.name = UpperCase(TrimBlanks(*name));
    if (pick.name.empty()) return Usage(parts, "NAME is empty");
  }
  // A look first, so a remove that finds nothing leaves DALWICK.BAK as it is.
  {
    std::ifstream in;
    if (const auto failed = OpenForReading(parts, kFlagFile, in)) return *failed;
    bool found = false;
    int number = 0;
    FlagRecord record;
    while (!found && in.is_open() && ReadFlagRecord(in, record))
      found = pick.Picks(++number, record.flag);
    if (!found) {
      parts.err << "dalwadd: no flag " << word << " in " << kFlagFile << "\n";
      return kExitNoMatch;
    }
  }
  FlagRewrite rewrite(parts.disk);
  RewriteStatus status = rewrite.Begin();
  std::string removed;
  if (status == RewriteStatus::kDone) {
    int number = 0;
    FlagRecord record;
    while (ReadFlagRecord(rewrite.Records(), record)) {
      if (pick.Picks(++number, record.flag)) {
        removed += ListLine(number, record.flag);
      } else if (!rewrite.Keep(record)) {
        break;
      }
    }
    // Another remove took the flag meanwhile: nothing to do.
    if (removed.empty()) {
      parts.err << "dalwadd: no flag " << word << " in " << kFlagFile << "\n";
      return kExitNoMatch;
    }
    status = rewrite.Commit();
  }
  switch (status) {
    case RewriteStatus::kDone:
      parts.out << removed;
      return kExitDone;
    case RewriteStatus::kNotWritable:
      return FileError(parts, kFlagFile, "cannot be written; nothing removed");
    case RewriteStatus::kBackupFailed:
      return FileError(parts, kBackupFile, "could not be made; nothing removed");
    case RewriteStatus::kRewriteFailed:
      return FileError(parts, kFlagFile, "the new file could not be written; nothing removed");
    case RewriteStatus::kReplaced:
      return FileError(parts, kFlagFile,
                       "replaced by another dalwadd meanwhile; nothing removed, try again");
  }
  return kExitFileError;
}

int Log(const CommandParts& parts, const std::vector<std::string>& args) {
  if (args.size() > 2) return Usage(parts, "log takes at most one TEXT");
  const std::optional<std::string> text = ToFileText(args.size() == 2 ? args[1] : "");
  if (!text) return Usage(parts, "TEXT must be code page 437 characters");
  std::ifstream in;
  if (const auto failed = OpenForReading(parts, kLogFile, in)) return *failed;
  bool listed = false;
  std::string line;
  while (in.is_open() && common::ReadTextLine(in, line)) {
    if (!NameHolds(line, *text)) continue;
    parts.out << platform::Cp437ToUtf8Terminal(line) << "\n";
    listed = true;
  }
  if (in.is_open() && in.bad()) return FileError(parts, kLogFile, "read error");
  return listed ? kExitDone : kExitNoMatch;
}

}  // namespace

bool IsCommand(std::string_view word) {
  return word == "add" || word == "list" || word == "remove" || word == "log";
}

int RunCommand(const CommandParts& parts, const std::vector<std::string>& args) {
  if (args.empty()) return Usage(parts, "no command");
  const std::string& command = args.front();
  if (command == "add") return Add(parts, args);
  if (command == "list") return List(parts, args);
  if (command == "remove") return Remove(parts, args);
  if (command == "log") return Log(parts, args);
  return Usage(parts, "unknown command '" + command + "'");
}

}  // namespace dalwick::manager
