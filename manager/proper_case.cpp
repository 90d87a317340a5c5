// Names and comments capitalised per run of letters.
#include "manager/proper_case.h"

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
    if (inWord) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    } else if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
    inWord = true;
  }
}

}  // namespace dalwick::manager
