// The field editor: keys in, the answer and its echo out.
#include "console/field_editor.h"

#include <algorithm>

namespace dalwick::console {
namespace {

constexpr int kMaxWrappedLines = 20;
constexpr int kBackspace = 8, kEnter = 13, kDel = 127;

// Only the printable ASCII range is typed into a field (DEL erases instead).
bool Printable(int key) {
  return key >= 32 && key < 127;
}

}  // namespace

std::size_t FieldEditor::Length() const {
  std::size_t total = line_.size();
  for (const std::string& w : wrapped_) total += w.size();
  return total;
}

std::string FieldEditor::Answer() const {
  std::string answer;
  for (const std::string& w : wrapped_) answer += w;
  return answer + line_;
}

Edit FieldEditor::Type(int key, int cursorCol) {
  // Most terminal programs send DEL (127) for their Backspace key: it erases
  // too, instead of going into the answer.
  if (key == kBackspace || key == kDel) return Erase();
  if (key == kEnter) return {.done = true};
  if (Printable(key)) return Add(static_cast<char>(key), cursorCol);
  return {};
}

Edit FieldEditor::Erase() {
  Edit edit;
  if (!line_.empty()) {
    edit.echo.push_back({.kind = Echo::Kind::kEraseLast});
    line_.pop_back();
  }
  // Also at the start of a continuation line that a blank in the last
  // column left empty: Backspace goes on at the end of the line above.
  if (line_.empty() && !wrapped_.empty()) {
    line_ = wrapped_.back();
    const int base = wrapped_.size() == 1 ? startCol_ : 1;
    edit.echo.push_back(
        {.kind = Echo::Kind::kBackToLine, .col = static_cast<int>(line_.size()) + base});
    wrapped_.pop_back();
  }
  return edit;
}

Edit FieldEditor::Add(char ch, int cursorCol) {
  Edit edit;
  const auto limit = static_cast<std::size_t>(rules_.maxLen);
  if (rules_.maxLen > 0 && !rules_.autoEnter && Length() == limit) {
    edit.echo.push_back({.kind = Echo::Kind::kBeep});
    return edit;
  }
  if (rules_.echo) {
    edit.echo.push_back({.kind = Echo::Kind::kShow, .text = std::string(1, ch)});
    cursorCol = std::min(cursorCol + 1, 80);
  }
  line_ += ch;
  // Past column 79 the last word goes on to the next line, when there is a
  // blank before it (without one the line stays, at column 80).
  if (cursorCol > 79 && static_cast<int>(wrapped_.size()) < kMaxWrappedLines) {
    const std::size_t blank = line_.rfind(' ');
    if (blank != std::string::npos) {
      edit.echo.push_back({.kind = Echo::Kind::kWrap, .text = line_.substr(blank + 1)});
      wrapped_.push_back(line_.substr(0, blank + 1));
      line_.erase(0, blank + 1);
    }
  }
  if (rules_.maxLen > 0 && rules_.autoEnter && Length() >= limit) edit.done = true;
  return edit;
}

}  // namespace dalwick::console
