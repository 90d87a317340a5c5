// Where a fuzz target cuts its input: a few points chosen from the input's
// own bytes, so that every cut point is reached over a run while each input
// costs a few passes, not one per byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace dalwick::platform {

/// Up to `most` cut points inside `in` (1..size-1), sorted, each taken from
/// two of the input's bytes; none for an input shorter than two bytes.
inline std::vector<std::size_t> FuzzCuts(std::string_view in, std::size_t most = 4) {
  std::vector<std::size_t> cuts;
  if (in.size() < 2) return cuts;
  for (std::size_t k = 0; k < most; ++k) {
    const auto a = static_cast<unsigned char>(in[k % in.size()]);
    const auto b = static_cast<unsigned char>(in[in.size() - 1 - k % in.size()]);
    cuts.push_back(1 + (a * 256u + b + k * 7919u) % (in.size() - 1));
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

/// `in` cut at every point of `cuts` (sorted): the pieces in order.
inline std::vector<std::string_view> FuzzPieces(std::string_view in,
                                                const std::vector<std::size_t>& cuts) {
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    pieces.push_back(in.substr(from, cut - from));
    from = cut;
  }
  pieces.push_back(in.substr(from));
  return pieces;
}

}  // namespace dalwick::platform
