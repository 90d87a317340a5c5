// The field editor: the answer a field builds from the keys typed, with
// Backspace, the length limit and word wrap, and the echo each key asks for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dalwick::console {

/// One step of a field's echo on both screens.
struct Echo {
  enum class Kind : std::uint8_t {
    kEraseLast,   // the last character typed goes, the cursor on its cell
    kBackToLine,  // up to the line above, at column `col`: its end
    kBeep,        // a refused key: a BEL to the caller
    kShow,        // `text` (one character) at the cursor
    kWrap,        // the last word, `text`, moves from this line to the start of the next
  };
  Kind kind;
  std::string text{};
  int col = 0;
  bool operator==(const Echo&) const = default;
};

/// What a key did to the answer: the echo, in order, and whether the field
/// is complete (Enter, or the length limit reached with autoEnter).
struct Edit {
  std::vector<Echo> echo{};
  bool done = false;
};

/// What a field accepts: at most maxLen characters (0: no limit; wrapped
/// lines count), ending by itself at the limit with autoEnter (else refusing
/// more with a beep), shown or not.
struct FieldRules {
  int maxLen = 0;
  bool autoEnter = false;
  bool echo = true;
};

/// The answer of one field as keys come: no screen, no line, no clock.
class FieldEditor {
 public:
  /// `startCol`: the column where the answer's first line begins.
  FieldEditor(FieldRules rules, int startCol) : rules_(rules), startCol_(startCol) {}

  /// One key (a character code; anything outside the printable ASCII range,
  /// Backspace, DEL and Enter does nothing) typed with the cursor at `cursorCol`.
  Edit Type(int key, int cursorCol);

  /// The answer: the wrapped lines in order, then the line being typed.
  std::string Answer() const;

 private:
  Edit Erase();
  Edit Add(char ch, int cursorCol);
  std::size_t Length() const;

  FieldRules rules_;
  int startCol_;
  std::string line_;                  // the line being typed
  std::vector<std::string> wrapped_;  // lines the word wrap moved on from
};

}  // namespace dalwick::console
