// The drop-file readers and writers (getsys, putsys): the table of formats,
// the one place a format's name, type, decoder and encoder meet. A new
// format is its own file and a row here.
#include <algorithm>
#include <string>
#include <vector>

#include "dropfile/codec.h"
#include "dropfile/dropfile_text.h"

namespace dalwick::dropfile {

using Encoder = std::vector<FileWrite>(const record::CallerSession&, const platform::LocalTime&);

// Each defined in the format's own file.
Decoding DecodePcboardSys(record::CallerSession, const DecodeInput&);
// These declarations stand outside the unnamed namespace so that they link to the definitions in
// the formats' own files. Their signature has to match the codec's decode pointer, or the table
// below does not compile.
Decoding DecodeUsersSys(record::CallerSession, const DecodeInput&);
Decoding DecodeDoorSys(record::CallerSession, const DecodeInput&);
Decoding DecodeCallInfo(record::CallerSession, const DecodeInput&);
Decoding DecodeDorInfo(record::CallerSession, const DecodeInput&);
Decoding DecodeSfDoors(record::CallerSession, const DecodeInput&);
Decoding DecodeUserInfo(record::CallerSession, const DecodeInput&);
Decoding DecodeGtUser(record::CallerSession, const DecodeInput&);
Decoding DecodeTriBbs(record::CallerSession, const DecodeInput&);
Decoding DecodeDoor32(record::CallerSession, const DecodeInput&);
// Encoder is a function type, so this one statement declares nine functions, not variables.
// GTUSER.BBS has none here, in step with the nullptr in its row.
Encoder EncodePcboardSys, EncodeUsersSys, EncodeDoorSys, EncodeCallInfo, EncodeDorInfo,
    EncodeSfDoors, EncodeUserInfo, EncodeTriBbs, EncodeDoor32;

namespace {

using record::DropFileType;

// The formats in the order their names are tried against the path: type,
// name, how the name is matched, place in the list the sysop is shown and
// the name shown there (when not the name), decoder, encoder (GTUSER.BBS is
// not returned to the BBS).
// clang-format off
constexpr DropFileCodec kCodecs[] = {
    {DropFileType::kPcboardSys, "PCBOARD.SYS",  NameMatch::kEnd,      2,  "",             DecodePcboardSys, EncodePcboardSys},
    {DropFileType::kUsersSys,   "USERS.SYS",    NameMatch::kEnd,      1,  "",             DecodeUsersSys,   EncodeUsersSys},
    {DropFileType::kDoorSys,    "DOOR.SYS",     NameMatch::kEnd,      3,  "",             DecodeDoorSys,    EncodeDoorSys},
    {DropFileType::kCallInfo,   "CALLINFO.BBS", NameMatch::kEnd,      4,  "",             DecodeCallInfo,   EncodeCallInfo},
    {DropFileType::kDorInfo,    "DORINFO",      NameMatch::kInLast12, 6,  "DORINFOx.DEF", DecodeDorInfo,    EncodeDorInfo},
    {DropFileType::kSfDoors,    "SFDOORS.DAT",  NameMatch::kEnd,      7,  "",             DecodeSfDoors,    EncodeSfDoors},
    {DropFileType::kUserInfo,   "USERINFO.DAT", NameMatch::kEnd,      5,  "",             DecodeUserInfo,   EncodeUserInfo},
    {DropFileType::kGtUser,     "GTUSER.BBS",   NameMatch::kEnd,      8,  "",             DecodeGtUser,     nullptr},
    {DropFileType::kTriBbs,     "TRIBBS.SYS",   NameMatch::kEnd,      9,  "",             DecodeTriBbs,     EncodeTriBbs},
    {DropFileType::kDoor32,     "DOOR32.SYS",   NameMatch::kEnd,      10, "",             DecodeDoor32,     EncodeDoor32},
};
// clang-format on

bool Names(const DropFileCodec& codec, std::string_view upperPath) {
  // Expects the path in upper case already, as the table's names are; CodecForPath sees to that.
  if (codec.match == NameMatch::kInLast12) {
    // Twelve characters is the length of DORINFO3.DEF, so a digit after the name still matches
    // while a folder further up the path does not. A path shorter than twelve is searched whole;
    // without the size test the subtraction would wrap around and substr would throw.
    const std::string_view last12 =
        upperPath.substr(upperPath.size() > 12 ? upperPath.size() - 12 : 0);
    return last12.find(codec.name) != std::string_view::npos;
  }
  // Only the end counts: DOOR.SYS.BAK matches no format, and the folder before the name plays no
  // part.
  return upperPath.ends_with(codec.name);
}

}  // namespace

// The table is static, so the span and pointers to its rows stay valid for the whole run.
std::span<const DropFileCodec> DropFileCodecs() {
  return kCodecs;
}

// Sorts pointers by `listed`, leaving the table in matching order: PCBOARD.SYS is tried first but
// shown second, after USERS.SYS.
std::string DropFileNameList() {
  std::vector<const DropFileCodec*> listed;
  for (const DropFileCodec& codec : kCodecs) listed.push_back(&codec);
  std::sort(listed.begin(), listed.end(),
            [](const DropFileCodec* a, const DropFileCodec* b) { return a->listed < b->listed; });
  std::string text;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    // With ten formats, entries 1 to 8 (from 0) get a comma before them and entry 9 gets " or ".
    if (i > 0) text += i + 1 == listed.size() ? " or " : ", ";
    text += ShownName(*listed[i]);
  }
  return text;
}

// The first matching row wins, so row order matters if one name could match another's path. The
// result points into the table, never to a copy, and callers must handle nullptr for an unknown
// name.
const DropFileCodec* CodecForPath(std::string_view dropFilePath) {
  const std::string path = UpperCase(dropFilePath);
  for (const DropFileCodec& codec : kCodecs) {
    if (Names(codec, path)) return &codec;
  }
  return nullptr;
}

// kNone has no row and gives nullptr. Each type must stand in one row only, since a second would
// never be found here.
const DropFileCodec* CodecForType(record::DropFileType type) {
  for (const DropFileCodec& codec : kCodecs) {
    if (codec.type == type) return &codec;
  }
  return nullptr;
}

record::DropFileType DropFileTypeOf(std::string_view dropFilePath) {
  const DropFileCodec* codec = CodecForPath(dropFilePath);
  return codec != nullptr ? codec->type : DropFileType::kNone;
}

// Decoders keep no state between rounds: each round starts over from `start` with one more file to
// hand. CALLINFO.BBS takes two, one that finds File(0) absent and asks for it, and one that
// decodes its bytes.
std::variant<record::CallerSession, DropFileError> Decode(const DropFileCodec& codec,
                                                          const record::CallerSession& start,
                                                          const platform::LocalTime& now,
                                                          const platform::Environment& env,
                                                          const FileReader& read) {
  // Grows in the order of asking, which is what File(n) counts by, so a decoder has to ask for its
  // files in the same order every round.
  std::vector<std::string> files;
  for (;;) {
    // The decoder takes its record by value, so nothing a previous round filled in carries over
    // and `start` stays untouched.
    Decoding decoded = codec.decode(start, {.files = files, .now = now, .env = env});
    if (auto* wanted = std::get_if<FileWanted>(&decoded)) {
      // Empty bytes count as a file read too. The loop ends only because a decoder stops asking
      // for a file once File(n) gives it.
      files.push_back(read(*wanted));
      continue;
    }
    if (auto* error = std::get_if<DropFileError>(&decoded)) return *error;
    // The other two alternatives are ruled out above, so this get cannot throw.
    return std::get<record::CallerSession>(std::move(decoded));
  }
}

}  // namespace dalwick::dropfile
