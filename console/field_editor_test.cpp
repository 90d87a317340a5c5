// The field editor on its own: keys in, the answer and the echo out.
#include "console/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dalwick::console {
namespace {

using Kind = Echo::Kind;

// Types the keys with the cursor moving as the echo moves it; returns every
// echo step and whether the last key completed the field.
struct Typed {
  std::vector<Echo> echo;
  bool done = false;
  int col = 0;
};
Typed TypeAll(FieldEditor& editor, const std::string& keys, int col) {
  Typed typed;
  for (unsigned char key : keys) {
    const Edit edit = editor.Type(key, col);
    for (const Echo& step : edit.echo) {
      typed.echo.push_back(step);
      if (step.kind == Kind::kShow) col = std::min(col + 1, 80);
      if (step.kind == Kind::kEraseLast) col = col <= 1 ? 80 : col - 1;
      if (step.kind == Kind::kBackToLine) col = step.col;
      if (step.kind == Kind::kWrap) col = 1 + static_cast<int>(step.text.size());
    }
    typed.done = edit.done;
  }
  typed.col = col;
  return typed;
}

TEST(FieldEditor, KeysMakeTheAnswer) {
  struct Case {
    const char* name;
    FieldRules rules;
    std::string keys;
    std::string answer;
    bool done;
  };
  const Case cases[] = {
      {"one key ends a one-key field", {.maxLen = 1, .autoEnter = true}, "y", "y", true},
      {"Enter ends a longer field", {.maxLen = 5}, "abc\r", "abc", true},
      {"Enter alone gives an empty answer", {.maxLen = 1, .autoEnter = true}, "\r", "", true},
      {"control characters and codes above 127 are ignored",
       {.maxLen = 5},
       "a\x01\x9b"
       "b",
       "ab",
       false},
      {"Backspace drops the last character", {.maxLen = 5}, "abx\bc", "abc", false},
      {"DEL erases like Backspace",
       {.maxLen = 5},
       "abx\x7f"
       "c",
       "abc",
       false},
      {"Backspace on an empty answer does nothing", {.maxLen = 5}, "\b\ba", "a", false},
      {"a full field refuses more", {.maxLen = 3}, "abcd", "abc", false},
      {"no limit", {}, std::string(100, 'x'), std::string(100, 'x'), false},
      {"typed without echo all the same", {.maxLen = 3, .echo = false}, "ab\bc", "ac", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldEditor editor(c.rules, 1);
    EXPECT_EQ(TypeAll(editor, c.keys, 1).done, c.done);
    EXPECT_EQ(editor.Answer(), c.answer);
  }
}

TEST(FieldEditor, TheEchoOfEachKey) {
  struct Case {
    const char* name;
    FieldRules rules;
    std::string keys;
    std::vector<Echo> echo;
  };
  const Case cases[] = {
      {"each character shown", {.maxLen = 5}, "ab", {{Kind::kShow, "a"}, {Kind::kShow, "b"}}},
      {"Backspace and DEL erase what was shown",
       {.maxLen = 5},
       "a\b\x7f",
       {{Kind::kShow, "a"}, {Kind::kEraseLast}}},
      {"a refused key beeps", {.maxLen = 1}, "ab", {{Kind::kShow, "a"}, {Kind::kBeep}}},
      {"nothing shown without echo", {.maxLen = 5, .echo = false}, "ab\b", {{Kind::kEraseLast}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldEditor editor(c.rules, 1);
    EXPECT_EQ(TypeAll(editor, c.keys, 1).echo, c.echo);
  }
}

// The words the echo moved on to the next line.
std::vector<std::string> Wraps(const Typed& typed) {
  std::vector<std::string> words;
  for (const Echo& step : typed.echo) {
    if (step.kind == Kind::kWrap) words.push_back(step.text);
  }
  return words;
}

TEST(FieldEditor, TheLastWordWrapsPastColumn79AndBackspaceReturns) {
  std::string head;
  for (int i = 0; i < 15; ++i) head += "aaaa ";  // 75 characters from column 1
  FieldEditor editor({}, 1);
  Typed typed = TypeAll(editor, head + "bbbbb", 1);
  // The fourth "b" reaches column 80: "bbbb" goes on to the next line whole,
  // the fifth follows it there.
  EXPECT_EQ(Wraps(typed), std::vector<std::string>{"bbbb"});
  EXPECT_EQ(typed.col, 6);
  EXPECT_EQ(editor.Answer(), head + "bbbbb");

  // Five Backspaces take the word back and go on at the end of the line
  // above; the next erases there.
  typed = TypeAll(editor, std::string(5, '\b'), typed.col);
  EXPECT_EQ(typed.echo.back(), (Echo{.kind = Kind::kBackToLine, .col = 76}));
  typed = TypeAll(editor, "\bc", typed.col);
  EXPECT_EQ(editor.Answer(), head.substr(0, 74) + "c");

  // From column 40 (after a prompt) the first line ends earlier, and its end
  // is found from that column.
  FieldEditor prompted({}, 40);
  typed = TypeAll(prompted, "aaaa " + std::string(36, 'b'), 40);
  EXPECT_EQ(Wraps(typed), std::vector<std::string>{std::string(35, 'b')});
  typed = TypeAll(prompted, std::string(36, '\b'), typed.col);
  EXPECT_EQ(typed.echo.back(), (Echo{.kind = Kind::kBackToLine, .col = 45}));
  EXPECT_EQ(prompted.Answer(), "aaaa ");

  // A word without a blank before it stays at column 80.
  FieldEditor solid({}, 1);
  typed = TypeAll(solid, std::string(85, 'x'), 1);
  EXPECT_EQ(typed.col, 80);
  EXPECT_TRUE(Wraps(typed).empty());
}

TEST(FieldEditor, WrappedLinesCountTowardsTheLimit) {
  FieldEditor editor({.maxLen = 82, .autoEnter = true}, 1);
  std::string keys;
  for (int i = 0; i < 16; ++i) keys += "aaaa ";  // 80 characters: wraps at the 80th
  const Typed typed = TypeAll(editor, keys + "bc", 1);
  EXPECT_TRUE(typed.done);
  EXPECT_EQ(editor.Answer(), keys + "bc");
}

}  // namespace
}  // namespace dalwick::console
