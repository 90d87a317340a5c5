// What a set-up check asks of a file or a program: stat and access only.
#include "platform/files/file_status.h"

#include <sys/stat.h>
#include <unistd.h>

namespace dalwick::platform {

// Answers questions about a path with stat and access, which follow symlinks and open nothing.
// When stat fails, every field stays false, folderWritable included. FindProgram runs the same
// check on each candidate path and adds execute permission.
FileStatus StatusOf(const std::string& hostPath) {
  FileStatus status;
  struct stat info {};
  if (stat(hostPath.c_str(), &info) != 0) return status;
  status.exists = true;
  status.regular = S_ISREG(info.st_mode);
  status.readable = access(hostPath.c_str(), R_OK) == 0;
  status.writable = access(hostPath.c_str(), W_OK) == 0;
  // "KEY.ZIP" gives ".", "/KEY.ZIP" gives "/", and "/reg/KEY.ZIP" gives "/reg".
  const std::string::size_type slash = hostPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : hostPath.substr(0, slash);
  status.folderWritable = access(folder.c_str(), W_OK | X_OK) == 0;
  return status;
}

std::optional<std::string> FindProgram(std::string_view name, const Environment& env) {
  auto runnable = [](const std::string& path) {
    const FileStatus status = StatusOf(path);
    // Folders usually carry the execute bit too, so access alone would accept one.
    return status.regular && access(path.c_str(), X_OK) == 0;
  };
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string_view::npos) {
    std::string path(name);
    if (runnable(path)) return path;
    return std::nullopt;
  }
  const std::string path = env.Get("PATH").value_or("/usr/bin:/bin");
  // "<=" lets an empty last entry count: "/bin:" has size 5, and at == 5 still tries ".".
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t end = path.find(':', at);
    if (end == std::string::npos) end = path.size();
    const std::string dir = end > at ? path.substr(at, end - at) : ".";
    const std::string candidate = dir + "/" + std::string(name);
    if (runnable(candidate)) return candidate;
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace dalwick::platform
