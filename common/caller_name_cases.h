// Name lines and the callers they name, as the door decides it: the table
// that the door's and the manager's tests both go through, so the two
// programs can never disagree on who a flag is for.
#pragma once

#include <string>
#include <vector>

namespace dalwick::common {

struct CallerNameCase {
  std::string line;   // a flag's name line
  std::string first;  // the caller's first name, as the BBS gives it
  std::string user;   // the caller's full name
  bool names = false;
};

inline const std::vector<CallerNameCase>& CallerNameCases() {
  static const std::vector<CallerNameCase> cases = {
      {"John Smith", "John", "John Smith", true},
      {"Smith, John", "John", "John Smith", true},
      {"John   Smith", "John", "John Smith", true},
      {"John Smith", "JOHN", "JOHN SMITH", true},
      {"JOHN SMITH", "John", "John Smith", true},
      {"jOhN sMiTh", "John", "John Smith", true},
      {"Johnny Smithers", "John", "John Smith", false},
      {"John Smithers", "John", "John Smith", false},
      {"Johnny Smith", "John", "John Smith", false},
      {"John Smith2", "John", "John Smith", false},
      {"John Smyth", "John", "John Smith", false},
      {"Al Jackson", "Al", "Al Johnson", false},
      {"Alice Walker", "Al", "Al", false},
      {"Al", "Al", "Al", true},
      {"(Al)", "Al", "Al", true},
      {"Pat O'Neil", "Pat", "Pat O'Neil", true},
      {"Pat O'Neil", "Pat", "Pat Neil", false},
      {"Mary Mcdonald-Jones", "Mary", "Mary Mcdonald-Jones", true},
      {"Mary Mcdonald-Jones", "Mary", "Mary Jones", false},
      {"Mary Mcdonald-Jones", "Mary", "Mary Mcdonald", false},
      // Code page 437: "Ångström" and "åNGSTRÖM"; "José" is no "Jos".
      {"Anders \x8Fngstr\x94m", "ANDERS", "ANDERS \x86NGSTR\x99M", true},
      {"\x86NGSTR\x99M Anders", "Anders", "Anders \x8Fngstr\x94m", true},
      {"Jos\x82 Smith", "Jos", "Jos Smith", false},
      // "Zoë üNal" as the manager capitalises it, asked for as "ZOë ÜNAL" and
      // "zoë ünal"; ë has no capital in code page 437 and stays itself.
      {"Zo\x89 \x81Nal", "ZO\x89", "ZO\x89 \x9ANAL", true},
      {"Zo\x89 \x81Nal", "zo\x89", "zo\x89 \x81nal", true},
      {"Zo\x89 \x81Nal", "Zoe", "Zoe Unal", false},
      {"Madonna", "", "Madonna", true},
      {"Madonna Louise", "", "Madonna", true},
      {"Someone Else", "", "Madonna", false},
      {"Anything", "", "", false},
      {"Anything", "", "   ", false},
      {"Driftwood", "DRIFTWOOD", "DRIFTWOOD ", true},
      {"DRIFTWOOD SMITH", " DRIFTWOOD ", "DRIFTWOOD ", true},
  };
  return cases;
}

}  // namespace dalwick::common
