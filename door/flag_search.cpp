// The search of DALWICK.DAT for the first caller flag that names the caller.
#include "door/flag_search.h"

#include "common/caller_name.h"
#include "platform/files/file_names.h"

namespace dalwick::door {

std::optional<FoundFlag> FindCallerFlag(common::FlagFileReader& reader, std::string_view firstName,
                                        std::string_view userName) {
  const common::CallerNameMatcher caller(firstName, userName);
  if (!caller.HasName()) return std::nullopt;
  while (const std::optional<common::FlagLines> record = reader.Next()) {
    if (record->Whole() && caller.Matches(record->CallerName())) {
      return FoundFlag{record->Flag(), record->number, record->firstLine};
    }
  }
  // A file that cannot be read (a folder in its place, a bad disk) is a
  // run-time error like one that cannot be opened, not the end of the flags.
  if (reader.ReadError() != 0) {
    throw platform::FileFailure{platform::RunTimeErrorNumber(reader.ReadError())};
  }
  return std::nullopt;
}

}  // namespace dalwick::door
