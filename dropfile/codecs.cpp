// The drop-file readers and writers (getsys, putsys): the table of formats,
// the one place a format's name, type, decoder and encoder meet. A new
// format is its own file and a row here.
#include <string>

#include "dropfile/codec.h"
#include "dropfile/dropfile_text.h"

namespace dalwick::dropfile {

using Encoder = std::vector<FileWrite>(const record::CallerSession&, const platform::LocalTime&);

// Each defined in the format's own file.
Decoding DecodePcboardSys(record::CallerSession, const DecodeInput&);
Decoding DecodeUsersSys(record::CallerSession, const DecodeInput&);
Decoding DecodeDoorSys(record::CallerSession, const DecodeInput&);
Decoding DecodeCallInfo(record::CallerSession, const DecodeInput&);
Decoding DecodeDorInfo(record::CallerSession, const DecodeInput&);
Decoding DecodeSfDoors(record::CallerSession, const DecodeInput&);
Decoding DecodeUserInfo(record::CallerSession, const DecodeInput&);
Decoding DecodeGtUser(record::CallerSession, const DecodeInput&);
Decoding DecodeTriBbs(record::CallerSession, const DecodeInput&);
Decoding DecodeDoor32(record::CallerSession, const DecodeInput&);
// Encoder is a function type, so this one statement declares nine functions, whose signatures must
// agree with their definitions or the table below will not link.
Encoder EncodePcboardSys, EncodeUsersSys, EncodeDoorSys, EncodeCallInfo, EncodeDorInfo,
    EncodeSfDoors, EncodeUserInfo, EncodeTriBbs, EncodeDoor32;

namespace {

using record::DropFileType;

// Lookups return the first matching row, so a type stands here once, and a name that ends in
// another row's name would have to come before that row. Names are in upper case because paths are
// raised to upper case before they are compared.
constexpr DropFileCodec kCodecs[] = {
    {DropFileType::kPcboardSys, "PCBOARD.SYS", NameMatch::kEnd, DecodePcboardSys, EncodePcboardSys},
    {DropFileType::kUsersSys, "USERS.SYS", NameMatch::kEnd, DecodeUsersSys, EncodeUsersSys},
    {DropFileType::kDoorSys, "DOOR.SYS", NameMatch::kEnd, DecodeDoorSys, EncodeDoorSys},
    {DropFileType::kCallInfo, "CALLINFO.BBS", NameMatch::kEnd, DecodeCallInfo, EncodeCallInfo},
    {DropFileType::kDorInfo, "DORINFO", NameMatch::kInLast12, DecodeDorInfo, EncodeDorInfo},
    {DropFileType::kSfDoors, "SFDOORS.DAT", NameMatch::kEnd, DecodeSfDoors, EncodeSfDoors},
    {DropFileType::kUserInfo, "USERINFO.DAT", NameMatch::kEnd, DecodeUserInfo, EncodeUserInfo},
    // GTUSER.BBS is not returned to the BBS.
    {DropFileType::kGtUser, "GTUSER.BBS", NameMatch::kEnd, DecodeGtUser, nullptr},
    {DropFileType::kTriBbs, "TRIBBS.SYS", NameMatch::kEnd, DecodeTriBbs, EncodeTriBbs},
    {DropFileType::kDoor32, "DOOR32.SYS", NameMatch::kEnd, DecodeDoor32, EncodeDoor32},
};

// Expects a path already in upper case. A kEnd name ignores the folder but must close the path, so
// DOOR.SYS.BAK matches nothing.
bool Names(const DropFileCodec& codec, std::string_view upperPath) {
  if (codec.match == NameMatch::kInLast12) {
    // DORINFO3.DEF has exactly 12 characters, so the window holds the name with or without a node
    // digit. The size test keeps the unsigned subtraction from wrapping on a shorter path, where
    // substr would throw.
    const std::string_view last12 =
        upperPath.substr(upperPath.size() > 12 ? upperPath.size() - 12 : 0);
    return last12.find(codec.name) != std::string_view::npos;
  }
  return upperPath.ends_with(codec.name);
}

}  // namespace

std::span<const DropFileCodec> DropFileCodecs() {
  return kCodecs;
}

// The result points into the static table, so it stays valid and is not the caller's to free; null
// means no format has this name.
const DropFileCodec* CodecForPath(std::string_view dropFilePath) {
  const std::string path = UpperCase(dropFilePath);
  for (const DropFileCodec& codec : kCodecs) {
    if (Names(codec, path)) return &codec;
  }
  return nullptr;
}

// Null for a type without a row, such as kNone. A row may still have a null encode, which callers
// test before writing.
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

// Decoders do no reading themselves: each pass runs the decoder from the top, and a FileWanted
// answer adds one more file for the next pass. The files stand in the order they were asked for,
// which is how File(0) finds the drop file. The loop ends only with a session or an error.
std::variant<record::CallerSession, DropFileError> Decode(const DropFileCodec& codec,
                                                          const record::CallerSession& start,
                                                          const platform::LocalTime& now,
                                                          const platform::Environment& env,
                                                          const FileReader& read) {
  std::vector<std::string> files;
  for (;;) {
    // The decoder takes its record by value, so each pass begins from the untouched start and
    // nothing set in an earlier pass carries over.
    Decoding decoded = codec.decode(start, {.files = files, .now = now, .env = env});
    if (auto* wanted = std::get_if<FileWanted>(&decoded)) {
      files.push_back(read(*wanted));
      continue;
    }
    if (auto* error = std::get_if<DropFileError>(&decoded)) return *error;
    return std::get<record::CallerSession>(std::move(decoded));
  }
}

}  // namespace dalwick::dropfile
