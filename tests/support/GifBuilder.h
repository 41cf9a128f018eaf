#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tindrel::test {

using Rgb = std::array<std::uint8_t, 3>;

// One image descriptor of a built GIF. `indices` are the pixels row by row in display order;
// the builder reorders them into the four passes when `interlaced` is set.
struct BuiltFrame {
  std::uint16_t left = 0;
  std::uint16_t top = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::vector<std::uint8_t> indices;
  bool interlaced = false;
  std::vector<Rgb> localPalette;  // empty: no local colour table

  // Graphic control extension, written only when `control` is set.
  bool control = false;
  int disposal = 0;           // 0..7
  int transparentIndex = -1;  // -1: none
  std::uint16_t delay = 0;    // hundredths of a second

  // LZW minimum code size; 0 picks the smallest that holds the palette and the indices.
  int minCodeSize = 0;
  // When set, written instead of the LZW-encoded indices (as sub-blocks): for damaged data.
  std::optional<std::vector<std::uint8_t>> rawData;
};

// Writes tiny GIFs for tests, byte by byte, so each one can show a single fault.
class GifBuilder {
 public:
  GifBuilder(std::uint16_t screenWidth, std::uint16_t screenHeight);

  // Palettes are padded with black to the next power of two (the format's sizes), at least 2.
  GifBuilder& globalPalette(std::vector<Rgb> colours);
  GifBuilder& backgroundIndex(std::uint8_t index);
  GifBuilder& frame(BuiltFrame frameLayout);
  GifBuilder& comment(const std::string& text);
  // The application extension that says how often the animation repeats (0: forever).
  GifBuilder& looping(std::uint16_t count, const std::string& application = "NETSCAPE2.0");
  // Bytes written as they are at this point of the stream (after the frames added so far).
  GifBuilder& raw(std::vector<std::uint8_t> bytes);
  GifBuilder& trailer(bool write);  // default true

  std::vector<std::uint8_t> build() const;
  // Offsets in build()'s output where each frame's image descriptor (0x2C) starts.
  std::vector<std::size_t> descriptorOffsets() const;

 private:
  struct Block {
    std::optional<BuiltFrame> frame;
    std::vector<std::uint8_t> bytes;  // when not a frame
  };
  std::vector<std::uint8_t> buildImpl(std::vector<std::size_t>* offsets) const;

  std::uint16_t screenWidth_;
  std::uint16_t screenHeight_;
  std::vector<Rgb> globalPalette_;
  std::uint8_t backgroundIndex_ = 0;
  std::vector<Block> blocks_;
  bool trailer_ = true;
};

// A frame of `width` x `height` pixels at (left, top) from rows of palette indices written as
// one character each: '0'-'9', 'a'-'z' for 10..35. All rows must have the same length.
BuiltFrame frameFromRows(std::uint16_t left,
                         std::uint16_t top,
                         const std::vector<std::string>& rows);

// `frames` full frames of `side` x `side` pixels of noise over 16 colours: they compress badly,
// so the file is large and each frame's PNG about as large as the next.
std::vector<std::uint8_t> noiseGif(std::uint16_t side, int frames);

// GIF-flavoured LZW (clear code first, codes grow to 12 bits, clear when the table is full,
// end code last), without the sub-block framing.
std::vector<std::uint8_t> lzwEncode(const std::vector<std::uint8_t>& indices, int minCodeSize);

// Splits data into sub-blocks of at most 255 bytes and appends the zero-length terminator.
std::vector<std::uint8_t> subBlocks(const std::vector<std::uint8_t>& data);

}  // namespace tindrel::test
