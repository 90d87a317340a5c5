// extfspec: any file spec turned into a full, checked drive:\path\name.ext spec in 8.3 form.
#include "manager/filespec/full_spec.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"

namespace dalwick::manager {
namespace {

// A name or directory cut to 8.3; false when its extension holds another ".".
bool CutEightThree(const std::string& part, std::string& cut) {
  const size_t dot = part.find('.');
  if (dot == std::string::npos) {
    cut = part.substr(0, 8);
    return true;
  }
  // The extension starts after the first dot, so "ARCHIVE.TAR.GZ" fills the cut with "ARCHIVE.TAR"
  // but returns false, while "LONGFILENAME.TEXT" passes as "LONGFILE.TEX".
  const std::string ext = part.substr(dot + 1);
  cut = part.substr(0, std::min<size_t>(dot, 8)) + "." + ext.substr(0, 3);
  return ext.find('.') == std::string::npos;
}

// Sets code 2 when the directory in `full` does not exist.
void TestDirectory(DosDisk& disk, const std::string& full, int& code) {
  // The path must still end in its backslash, which is dropped for the lookup. A root such as
  // "C:\" (3 characters) is not looked up, and a code set earlier, such as a missing drive, is
  // kept.
  if (full.size() > 3 && !IsDirectory(disk, full.substr(0, full.size() - 1)) && code == 0) {
    code = kSpecNoDirectory;
  }
}

}  // namespace

FullSpec ExtendFileSpec(DosDisk& disk, std::string_view specIn, std::string_view defaultExtension) {
  FullSpec result;
  std::string& full = result.full;
  int& code = result.code;
  std::string spec = common::UpperCase(specIn);
  std::string ext = common::UpperCase(defaultExtension);
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  ext = ext.substr(0, 3);
  full.clear();
  code = kSpecValid;
  if (spec.empty()) code = kSpecInvalid;
  for (char& c : spec) {
    const auto u = static_cast<unsigned char>(c);
    // "*", "?", ":" and "\" get through here: wildcards may stay in the name, and the other two
    // are handled below.
    if (u < 32 || u == 127 || c == '"' || std::strchr("+,;<=>[]|", c) != nullptr)
      code = kSpecInvalid;
    if (c == '/') c = '\\';
  }
  if (code < 0) return result;

  // The drive.
  std::string drive;
  const size_t colon = spec.find(':');
  if (colon == std::string::npos) {
    drive = CurrentDrive(disk);
  } else if (colon == 1 && spec.find(':', 2) == std::string::npos) {
    drive = spec.substr(0, 1);
    spec.erase(0, 2);
    const std::string was = CurrentDrive(disk);
    if (drive != was) {
      // A drive counts as present when selecting it shows in CurrentDrive; the old drive is then
      // selected again, whether or not that worked.
      SelectDrive(disk, drive);
      if (CurrentDrive(disk) != drive) code = kSpecNoDrive;
      SelectDrive(disk, was);
    }
  } else {
    code = kSpecInvalid;
    return result;
  }
  full = drive + ":\\";

  // Where the path starts: the root, or the drive's current directory.
  if (!spec.empty() && spec.front() == '\\') {
    spec.erase(0, 1);
  } else if (code == kSpecValid) {
    const std::string current = CurrentDirectory(disk, drive);
    // The first character is dropped because the path already ends in a backslash; a current
    // directory of one character or none adds nothing.
    if (current.size() > 1) full += current.substr(1) + "\\";
  }

  // The directories.
  while (code == kSpecValid) {
    // A final "." or ".." is made a directory part, so "C:\A\.." ends as "C:\*.*" rather than
    // being cut as a name.
    if (spec == "." || spec == "..") spec += "\\";
    const size_t slash = spec.find('\\');
    if (slash == 0) {
      code = kSpecInvalid;
      break;
    }
    if (slash == std::string::npos) break;
    const std::string part = spec.substr(0, slash);
    spec.erase(0, slash + 1);
    if (part == "..") {
      if (full.size() <= 3) {
        code = kSpecInvalid;
        break;
      }
      // Dropping the trailing backslash first lets the loop stop at the one before it: "C:\A\B\"
      // becomes "C:\A\".
      full.pop_back();
      while (!full.empty() && full.back() != '\\') full.pop_back();
    } else if (part != ".") {
      std::string cut;
      if (!CutEightThree(part, cut)) code = kSpecInvalid;
      full += cut + "\\";
    }
  }
  if (code < 0) return result;

  // The name.
  std::string name;
  if (!CutEightThree(spec, name)) code = kSpecInvalid;
  // "NAME." counts as having an extension, so the default is not added to it.
  const bool hasDot = name.find('.') != std::string::npos;
  if (name.empty()) {
    // The check must come before "*.*" is added, since it takes the last character for the
    // backslash.
    TestDirectory(disk, full, code);
    full += "*.*";
  } else if (code != kSpecValid) {
    full += name;
    if (!hasDot) full += "." + ext;
  } else if (IsDirectory(disk, full + name)) {
    full += name + "\\*.*";
  } else {
    TestDirectory(disk, full, code);
    full += name;
    if (!hasDot) full += "." + ext;
  }
  return result;
}

}  // namespace dalwick::manager
