// Writing a text drop file back whole and atomically, line ends as it came.
#include "dropfile/putsys_lines.h"

#include "console/error_handler.h"
#include "dropfile/dropfile_text.h"
#include "platform/file_names.h"

namespace dalwick::dropfile {

std::string DropFileBytes(const record::CallerSession& record, std::vector<std::string> lines,
                          int lineCount) {
  const auto& extra = record.kept.extraLines;
  if (!extra.empty()) {
    // Lines some BBSes add after the format's own come back where they stood.
    if (lines.size() < static_cast<size_t>(lineCount)) lines.resize(static_cast<size_t>(lineCount));
    lines.insert(lines.end(), extra.begin(), extra.end());
  }
  return JoinLines(lines, record.kept.lineEnds);
}

void WriteDropFileLines(DropFileContext& ctx, std::vector<std::string> lines, int lineCount) {
  const std::string bytes = DropFileBytes(ctx.record(), std::move(lines), lineCount);
  const std::string hostPath = ctx.files.HostPath(ctx.record().dropFilePath);
  console::Trap(ctx.console, 0, [&] { platform::ReplaceFile(hostPath, bytes); });
}

}  // namespace dalwick::dropfile
