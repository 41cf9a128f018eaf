#pragma once

#include <cstdint>

namespace tindrel {

// A sprite sheet of a split's frames: sheet.png and its atlas sheet.json, in the JSON hash form
// PixiJS, Phaser and Aseprite's exporter read. Frames sit in a grid in the order written;
// a grid wider or taller than maxSide goes onto pages sheet-0.png, sheet-1.png, ... each with
// its atlas (sheet-0.json, ...), the first naming the others in meta.related_multi_packs.
struct SheetOptions {
  static constexpr std::uint32_t kDefaultMaxSide = 4096;  // GPUs' common texture limit
  static constexpr std::uint32_t kLargestMaxSide = 16384;

  bool wanted = false;
  bool only = false;          // the sheet instead of the frame files
  std::uint32_t columns = 0;  // 0: near square
  std::uint32_t padding = 0;  // transparent pixels between cells
  std::uint32_t maxSide = kDefaultMaxSide;
  bool trim = false;  // each frame cut to its painted box (alpha above 0)
};

}  // namespace tindrel
