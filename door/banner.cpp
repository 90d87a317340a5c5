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

constexpr char kFace = '\xB1';        // medium shade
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
      if (top && bottom) grid[r][c] = kFullBlock;
      else if (top) grid[r][c] = kUpperHalf;
      else if (bottom) grid[r][c] = kLowerHalf;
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

std::array<std::string, 16> MakeBanner() {
  const std::string h(1, '\xC4'), d(1, '\xCD'), v(1, '\xB3'), dv(1, '\xBA');
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string left = v + dv + dv + v;   // "│║║│"
  const std::string right = v + dv + dv + v;
  std::array<std::string, 16> lines;
  lines[0] = "\xDA" + repeat(h, 65) + "\xBF";
  lines[1] = v + "\xC9" + repeat(d, 63) + "\xBB" + v;
  lines[2] = v + dv + "\xC9" + repeat(d, 61) + "\xBB" + dv + v;
  lines[3] = v + dv + dv + "\xD5" + repeat(d, 59) + "\xB8" + dv + dv + v;
  lines[4] = left + std::string(kFieldWidth, ' ') + right;
  const std::vector<std::string> lettering = Lettering();
  for (int i = 0; i < 6; ++i) lines[5 + i] = left + lettering[i] + right;
  lines[11] = left + Centred("Private File Delivery  *  Version 1.0", kFieldWidth) + right;
  lines[12] = v + dv + dv + "\xD4" + repeat(d, 59) + "\xBE" + dv + dv + v;
  lines[13] = v + dv + "\xC8" + repeat(d, 61) + "\xBC" + dv + v;
  lines[14] = v + "\xC8" + repeat(d, 63) + "\xBC" + v;
  lines[15] = "\xC0" + repeat(h, 65) + "\xD9";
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
