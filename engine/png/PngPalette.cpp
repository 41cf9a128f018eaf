#include "engine/png/PngPalette.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tindrel {
namespace {

// Open addressing over twice the palette's room keeps probes short; slot value 0 means empty.
class ColourTable {
 public:
  // The colour's index in first-seen order, or -1 when it would be the 257th colour.
  int indexOf(std::uint32_t colour) {
    std::uint32_t slot = (colour * 0x9E3779B1u) >> (32 - kBits);
    while (true) {
      if (indexPlusOne_[slot] == 0) {
        if (count_ == 256)
          return -1;
        keys_[slot] = colour;
        indexPlusOne_[slot] = std::uint16_t(++count_);
        colours_[std::size_t(count_ - 1)] = colour;
        return count_ - 1;
      }
      if (keys_[slot] == colour)
        return indexPlusOne_[slot] - 1;
      slot = (slot + 1) & (kSlots - 1);
    }
  }

  int count() const { return count_; }
  std::uint32_t colour(int index) const { return colours_[std::size_t(index)]; }

 private:
  static constexpr int kBits = 9;
  static constexpr std::uint32_t kSlots = 1u << kBits;
  std::array<std::uint32_t, kSlots> keys_{};
  std::array<std::uint16_t, kSlots> indexPlusOne_{};
  std::array<std::uint32_t, 256> colours_{};
  int count_ = 0;
};

}  // namespace

std::optional<IndexedImage> indexColours(const RgbaImage& image) {
  const std::size_t pixelCount = std::size_t(image.width) * image.height;
  if (pixelCount == 0 || image.pixels.size() < pixelCount * 4)
    return std::nullopt;

  IndexedImage out;
  out.width = image.width;
  out.height = image.height;
  out.indices.resize(pixelCount);

  // GIF frames repeat the previous pixel's colour often (flat areas, runs): skip the lookup then.
  ColourTable table;
  const std::uint8_t* src = image.pixels.data();
  std::uint8_t* dst = out.indices.data();
  std::uint32_t last;
  std::memcpy(&last, src, 4);
  std::uint8_t lastIndex = std::uint8_t(table.indexOf(last));
  for (std::size_t i = 0; i < pixelCount; ++i) {
    std::uint32_t colour;
    std::memcpy(&colour, src + i * 4, 4);
    if (colour != last) {
      const int index = table.indexOf(colour);
      if (index < 0)
        return std::nullopt;
      last = colour;
      lastIndex = std::uint8_t(index);
    }
    dst[i] = lastIndex;
  }

  out.palette.reserve(std::size_t(table.count()));
  for (int i = 0; i < table.count(); ++i)
    out.palette.push_back(unpackRgba(table.colour(i)));
  return out;
}

std::optional<PngPalettePlan> planPngPalette(const IndexedImage& image) {
  const std::size_t pixelCount = std::size_t(image.width) * image.height;
  if (pixelCount == 0 || image.indices.size() < pixelCount)
    return std::nullopt;

  std::array<bool, 256> used{};
  // Eight at a time, skipping words that only repeat the index before them: screen captures
  // are mostly such runs.
  const std::uint8_t* indices = image.indices.data();
  constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
  used[indices[0]] = true;
  std::uint64_t run = indices[0] * kEveryByte;  // eight of the last index marked
  std::size_t i = 0;
  for (; i + 8 <= pixelCount; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, indices + i, 8);
    if (word == run)
      continue;
    for (std::size_t k = 0; k < 8; ++k)
      used[indices[i + k]] = true;
    run = indices[i + 7] * kEveryByte;
  }
  for (; i < pixelCount; ++i)
    used[indices[i]] = true;
  const std::size_t entries = std::min<std::size_t>(image.palette.size(), 256);
  for (std::size_t entry = entries; entry < 256; ++entry) {
    if (used[entry])
      return std::nullopt;
  }

  PngPalettePlan plan;
  for (const bool opaque : {false, true}) {
    for (std::size_t entry = 0; entry < entries; ++entry) {
      if (!used[entry] || (image.palette[entry][3] == 255) != opaque)
        continue;
      plan.newIndex[entry] = std::uint8_t(plan.palette.size());
      plan.keepsIndices = plan.keepsIndices && plan.newIndex[entry] == entry;
      plan.palette.push_back(image.palette[entry]);
    }
  }
  return plan;
}

}  // namespace tindrel
