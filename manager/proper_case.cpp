// Names and comments capitalised per run of letters.
#include "manager/proper_case.h"

#include "common/text.h"

namespace dalwick::manager {
namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

void ProperCase(std::string& text) {
  bool inWord = false;
  for (char& c : text) {
    if (!IsAsciiLetter(c)) {
      inWord = false;
      continue;
    }
    c = inWord ? common::LowerCase(c) : common::UpperCase(c);
    inWord = true;
  }
}

}  // namespace dalwick::manager
