// DALWICK.LOG with the logs rotated from it (DALWICK.LOG.1, DALWICK.LOG.2.gz
// ...), read line by line, oldest first, plain or gzip'd alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "manager/filespec/dos_files.h"

namespace dalwick::manager {

/// The logs of the delivery log's folder, oldest first: the rotated ones by
/// their number, highest first, then DALWICK.LOG itself (names found
/// without regard to case, as the door's are). Only those that exist.
std::vector<std::string> DeliveryLogFiles(DosDisk& disk);

/// The lines of every delivery log in turn, never a whole file in memory.
class DeliveryLogReader {
 public:
  explicit DeliveryLogReader(std::vector<std::string> hostPaths);
  ~DeliveryLogReader();
  DeliveryLogReader(const DeliveryLogReader&) = delete;
  DeliveryLogReader& operator=(const DeliveryLogReader&) = delete;

  /// The next line without its end (CR LF or LF); false once every log is read
  /// or one cannot be read (problem() then says which and why).
  bool Next(std::string& line);
  /// "DALWICK.LOG.2.gz: not a plain file", or empty when all went well.
  const std::string& problem() const { return problem_; }

 private:
  bool OpenNext();
  bool Fill();

  std::vector<std::string> paths_;
  std::size_t next_ = 0;
  gzFile file_ = nullptr;
  std::string current_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  std::string problem_;
};

}  // namespace dalwick::manager
