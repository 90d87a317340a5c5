// The door's greeting and its sixteen-line banner of nested frames and block letters.
#include "door/banner.h"

#include <vector>

namespace dalwick::door {
namespace {

constexpr int kFieldWidth = 59;

// The letter faces, five rows of six cells each ('#' is a face cell).
constexpr const char* kLetters[7][5] = {
    {"#####.", "##..##", "##..##", "##..##", "#####."},  // D
    {".####.", "##..##", "######", "##..##", "##..##"},  // A
    {"##....", "##....", "##....", "##....", "######"},  // L
    {"##..##", "##..##", "##.###", "######", "##..##"},  // W
    {"######", "..##..", "..##..", "..##..", "######"},  // I
    {".#####", "##....", "##....", "##....", ".#####"},  // C
    {"##..##", "##.##.", "####..", "##.##.", "##..##"},  // K
};

constexpr char kFace = '\xB1';  // medium shade
constexpr char kLowerHalf = '\xDC';
constexpr char kFullBlock = '\xDB';
constexpr char kUpperHalf = '\xDF';

// The six rows of the lettering (five of faces, one of the bottom shadow),
// each kFieldWidth wide. The shadow is the faces moved one cell right and
// half a cell down: a cell gets its top half from the face up and to the left
// of it and its bottom half from the face to its left.
std::vector<std::string> Lettering() {
  constexpr int kRows = 6, kLeftMargin = 2, kPitch = 8;
  std::vector<std::string> grid(kRows, std::string(kFieldWidth, ' '));
  std::vector<std::vector<bool>> face(kRows, std::vector<bool>(kFieldWidth, false));
  for (int letter = 0; letter < 7; ++letter) {
    for (int r = 0; r < 5; ++r) {
      for (int c = 0; c < 6; ++c) {
        if (kLetters[letter][r][c] == '#') face[r][kLeftMargin + letter * kPitch + c] = true;
      }
    }
  }
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kFieldWidth; ++c) {
      if (face[r][c]) {
        grid[r][c] = kFace;
        continue;
      }
      const bool top = r > 0 && c > 0 && face[r - 1][c - 1];
      const bool bottom = c > 0 && face[r][c - 1];
      if (top && bottom)
        grid[r][c] = kFullBlock;
      else if (top)
        grid[r][c] = kUpperHalf;
      else if (bottom)
        grid[r][c] = kLowerHalf;
    }
  }
  return grid;
}

std::string Centred(std::string_view text, int width) {
  const int left = (width - static_cast<int>(text.size())) / 2;
  std::string line(left, ' ');
  line += text;
  line.resize(width, ' ');
  return line;
}

// One banner line: the left end, `count` copies of `fill`, the right end.
std::string FrameLine(std::string_view left, char fill, int count, std::string_view right) {
  std::string line(left);
  line.append(static_cast<std::size_t>(count), fill);
  line.append(right);
  return line;
}

std::array<std::string, 16> MakeBanner() {
  // "│║║│" on both sides of the inner field.
  constexpr std::string_view kSides = "\xB3\xBA\xBA\xB3";
  std::array<std::string, 16> lines;
  lines[0] = FrameLine("\xDA", '\xC4', 65, "\xBF");
  lines[1] = FrameLine("\xB3\xC9", '\xCD', 63, "\xBB\xB3");
  lines[2] = FrameLine("\xB3\xBA\xC9", '\xCD', 61, "\xBB\xBA\xB3");
  lines[3] = FrameLine("\xB3\xBA\xBA\xD5", '\xCD', 59, "\xB8\xBA\xBA\xB3");
  lines[4] = FrameLine(kSides, ' ', kFieldWidth, kSides);
  const std::vector<std::string> lettering = Lettering();
  for (int i = 0; i < 6; ++i) {
    lines[5 + i] = std::string(kSides);
    lines[5 + i].append(lettering[i]).append(kSides);
  }
  lines[11] = std::string(kSides);
  lines[11].append(Centred("Private File Delivery  *  Version 1.0", kFieldWidth)).append(kSides);
  lines[12] = FrameLine("\xB3\xBA\xBA\xD4", '\xCD', 59, "\xBE\xBA\xBA\xB3");
  lines[13] = FrameLine("\xB3\xBA\xC8", '\xCD', 61, "\xBC\xBA\xB3");
  lines[14] = FrameLine("\xB3\xC8", '\xCD', 63, "\xBC\xB3");
  lines[15] = FrameLine("\xC0", '\xC4', 65, "\xD9");
  return lines;
}

}  // namespace

std::string GreetingText(int hour, std::string_view firstName) {
  std::string_view period = "Good Morning, ";
  if (hour >= 12) period = "Good Afternoon, ";
  if (hour >= 18) period = "Good Evening, ";
  const std::size_t start = firstName.find_first_not_of(' ');
  const std::string_view name =
      start == std::string_view::npos ? std::string_view() : firstName.substr(start);
  return std::string(period) + std::string(name) + "!  Welcome To.....";
}

const std::array<std::string, 16>& BannerLines() {
  static const std::array<std::string, 16> lines = MakeBanner();
  return lines;
}

}  // namespace dalwick::door
