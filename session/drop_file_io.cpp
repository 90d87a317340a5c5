// Reading and writing the drop files on disk for the format codecs, and the
// messages and run-time errors of their failures.
#include "session/drop_file_io.h"

#include <cstdio>
#include <string>

#include "common/program_exit.h"
#include "common/text.h"
#include "console/delay.h"
#include "console/error_handler.h"
#include "dropfile/codec.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_names.h"
#include "platform/files/record_file.h"

namespace dalwick::session {
namespace {

constexpr int kBadFileMode = 54;

// Shown on the local screen only: the caller has no port yet.
void ShowLocal(console::Console& console, std::string_view text) {
  console.screen.Write(text);
  console.screen.Present();
}

// `text` broken at blanks into lines of at most `width` characters, each
// ended by CR LF.
std::string Wrapped(std::string_view text, std::size_t width) {
  std::string out, line;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\r\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    at = end + 1;
  }
  return out + line + "\r\n";
}

[[noreturn]] void ConfigurationError(SessionContext& ctx) {
  const std::string names = dropfile::DropFileNameList();
  ctx.console.messages->Say("dalwick: configuration error: the drop file " +
                            ctx.record().dropFilePath + " is none of " + names);
  ctx.console.screen.Beep();
  // The names under the heading, no line of them wider than it.
  constexpr std::string_view kHeading =
      "Configuration error!  You must specify the path to one of the following:";
  ShowLocal(ctx.console, "\r\n" + std::string(kHeading) + "\r\n" + Wrapped(names, kHeading.size()));
  console::Delay(ctx.console, console::DelaySeconds(3));
  throw common::ProgramExit{1};
}

// "Error reading System File!!" on the local screen, then the error handler.
[[noreturn]] void MissingDropFile(SessionContext& ctx, int errNumber,
                                  common::ErrorLocation location, const std::string& doing) {
  auto& screen = ctx.console.screen;
  screen.Clear(platform::Attribute(7, 0));
  screen.Beep();
  screen.SetTextAttribute(platform::Attribute(12, 0));
  screen.SetCursor(19, 20);
  ShowLocal(ctx.console, "Error reading System File!!");
  console::Delay(ctx.console, console::DelaySeconds(4));
  console::RuntimeErrorHandler(ctx.console, errNumber, location, doing);
}

[[noreturn]] void Fail(SessionContext& ctx, const dropfile::DropFileError& error) {
  switch (error.failure) {
    case dropfile::Failure::kMissingDropFile:
      MissingDropFile(
          ctx, error.errNumber, error.location,
          "reading " + platform::PathInFolder(ctx.files.HostPath(ctx.record().dropFilePath)));
    case dropfile::Failure::kRunTimeError:
      console::RuntimeErrorHandler(ctx.console, error.errNumber, error.location);
    case dropfile::Failure::kNoPcboardSys:
      ctx.console.messages->Say("dalwick: error reading PCBOARD.SYS beside " +
                                ctx.record().dropFilePath);
      ctx.console.screen.Beep();
      console::PutLocalText(ctx.console, ctx.console.screen.CursorRow(), 1,
                            "Error reading PCBOARD.SYS", platform::Attribute(7, 0));
      console::Delay(ctx.console, console::DelaySeconds(4));
      throw common::ProgramExit{1};
    case dropfile::Failure::kNoCaller:
      break;
  }
  throw common::ProgramExit{0};
}

// Returns when `file`, opened at `hostPath`, is a plain file; otherwise shows
// "Error reading System File!!" and hands the error at `location` on.
void RequireDropFile(SessionContext& ctx, const platform::OpenedFile& file,
                     const std::string& hostPath, common::ErrorLocation location) {
  const std::string doing = "reading " + platform::PathInFolder(hostPath);
  if (!file.Exists()) MissingDropFile(ctx, 53, location, doing);
  // Checked on a handle opened without waiting: a FIFO in the drop file's
  // place would otherwise hold the door before the caller's line is open.
  if (file.error != 0 || !file.plain) {
    MissingDropFile(ctx, kBadFileMode, location, doing + ": not a regular file");
  }
}

// The file is found and opened once: checked, then read from the same handle
// (a record of a shared file is read with its own lock).
std::string ReadWanted(SessionContext& ctx, const dropfile::FileWanted& wanted) {
  const std::string hostPath = ctx.files.HostPath(wanted.path);
  platform::OpenedFile file = platform::OpenToRead(hostPath);
  if (wanted.missingLocation) RequireDropFile(ctx, file, hostPath, *wanted.missingLocation);
  if (wanted.emptyWhenMissing && !file.Exists()) return {};
  return console::Trap(
      ctx.console, console::ErrorLocation::kNone,
      [&] {
        if (wanted.recordSize == 0) return platform::ReadWholeFile(file, hostPath);
        // Closed first: closing any handle on a file drops the locks this
        // process holds on it.
        file.fd.Reset();
        return platform::ReadRecord(hostPath, wanted.recordNumber, wanted.recordSize,
                                    {.lock = wanted.lock, .shareRetries = ctx.shareRetries},
                                    ctx.console.clock);
      },
      "reading " + platform::PathInFolder(hostPath));
}

void WriteWhole(SessionContext& ctx, const dropfile::FileWrite& write) {
  const std::string hostPath = ctx.files.HostPath(write.path);
  console::Trap(
      ctx.console, console::ErrorLocation::kNone,
      [&] {
        platform::ReplaceOrRewriteInPlace(hostPath, write.bytes, ctx.shareRetries,
                                          ctx.console.clock);
      },
      "writing " + platform::PathInFolder(hostPath));
}

// The records of a format's files (the PCBoard set) as one set: each file
// opened and its record locked first, so a file that cannot be written
// stops the write-back before any of the set is written; then all the
// writes, then the flushes.
void WriteRecords(SessionContext& ctx, const std::vector<dropfile::FileWrite>& writes) {
  platform::RecordSet set;
  std::string paths;
  for (const dropfile::FileWrite& write : writes) {
    const std::string hostPath = ctx.files.HostPath(write.path);
    console::Trap(
        ctx.console, console::ErrorLocation::kNone,
        [&] {
          set.Add(hostPath, write.recordNumber, write.recordSize, write.bytes,
                  {.lock = write.lock, .shareRetries = ctx.shareRetries}, ctx.console.clock);
        },
        "writing " + platform::PathInFolder(hostPath));
    paths += (paths.empty() ? "" : ", ") + platform::PathInFolder(hostPath);
  }
  console::Trap(
      ctx.console, console::ErrorLocation::kNone, [&] { set.Write(); }, "writing " + paths);
}

}  // namespace

void ReadDropFile(SessionContext& ctx) {
  record::CallerSession& r = ctx.record();
  const dropfile::DropFileCodec* codec = dropfile::CodecForPath(r.dropFilePath);
  if (codec == nullptr) ConfigurationError(ctx);
  auto decoded =
      dropfile::Decode(*codec, r, ctx.console.clock.Now(), ctx.env,
                       [&](const dropfile::FileWanted& wanted) { return ReadWanted(ctx, wanted); });
  if (auto* error = std::get_if<dropfile::DropFileError>(&decoded)) Fail(ctx, *error);
  r = std::get<record::CallerSession>(std::move(decoded));
}

void CheckDropFileExists(SessionContext& ctx, std::string_view dropFilePath,
                         common::ErrorLocation location) {
  const std::string hostPath = ctx.files.HostPath(dropFilePath);
  RequireDropFile(ctx, platform::OpenToRead(hostPath), hostPath, location);
}

void WriteBackDropFile(SessionContext& ctx) {
  const record::CallerSession& r = ctx.record();
  // Type 5 has nothing to return.
  if (static_cast<int>(r.dropFileType) == 5) return;
  const dropfile::DropFileCodec* codec = dropfile::CodecForType(r.dropFileType);
  if (codec == nullptr) {
    console::DrawErrorBanner(ctx.console);
    console::PutLocalText(ctx.console, 20, 20, "Error writing System File!!",
                          platform::Attribute(15, 0));
    ctx.console.messages->Say("dalwick: error writing the drop file: no drop file was read");
    console::Delay(ctx.console.clock, console::DelaySeconds(4));
    return;
  }
  if (codec->encode == nullptr) return;
  std::vector<dropfile::FileWrite> records;
  for (dropfile::FileWrite& write : codec->encode(r, ctx.console.clock.Now())) {
    if (write.recordSize == 0) {
      WriteWhole(ctx, write);
    } else {
      records.push_back(std::move(write));
    }
  }
  if (!records.empty()) WriteRecords(ctx, records);
}

}  // namespace dalwick::session
