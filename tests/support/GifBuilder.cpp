/*
 * Builds GIF files in memory for tests, well-formed or broken on purpose. The builder's calls only
 * collect settings and an ordered list of blocks, each either a frame or ready-made bytes; all
 * encoding happens in buildImpl, which writes header, palette, blocks and trailer in file order. A
 * frame's indices are reordered if interlaced, LZW-coded and cut into sub-blocks, unless the frame
 * brings its own raw data. The palette may be set before or after the frames, since nothing is
 * encoded until the build.
 */
#include "support/GifBuilder.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace tindrel::test {
namespace {

// Low byte first, as GIF stores its numbers: 0x0102 becomes 02 01.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v & 0xFF));
  out.push_back(std::uint8_t(v >> 8));
}

// Bits n with 2^n >= entries, at least 1 (the format's size field stores n - 1).
int paletteBits(std::size_t entries) {
  // 5 entries need 3 bits, 4 need 2; none or one still gives 1, and the result stops at 8.
  int bits = 1;
  while ((std::size_t(1) << bits) < entries && bits < 8)
    ++bits;
  return bits;
}

// A colour table's size is a power of two, so the rest is filled with black: 3 colours are written
// as 4 entries, 12 bytes.
void putPalette(std::vector<std::uint8_t>& out, const std::vector<Rgb>& colours) {
  const std::size_t size = std::size_t(1) << paletteBits(colours.size());
  for (std::size_t i = 0; i < size; ++i) {
    const Rgb c = i < colours.size() ? colours[i] : Rgb{0, 0, 0};
    out.insert(out.end(), c.begin(), c.end());
  }
}

// Rows 0, 8, 16.. then 4, 12.. then 2, 6.. then 1, 3..: the order an interlaced frame stores.
std::vector<std::uint8_t> interlace(const std::vector<std::uint8_t>& indices,
                                    int width,
                                    int height) {
  std::vector<std::uint8_t> out;
  out.reserve(indices.size());
  static const int kStart[] = {0, 4, 2, 1};
  static const int kStep[] = {8, 8, 4, 2};
  // With 10 rows the passes take 0 8, then 4, then 2 6, then 1 3 5 7 9. `indices` must hold width
  // * height entries, which buildImpl checks before it calls this.
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) {
      auto row = indices.begin() + std::ptrdiff_t(y) * width;
      out.insert(out.end(), row, row + width);
    }
  }
  return out;
}

// Packs codes of changing width into bytes, lowest bits first. The 3-bit codes 4, 1, 5 give 4 + (1
// << 3) + (5 << 6) = 0x14C, so 0x4C is written at once and the last bit waits until finish()
// writes 0x01. At most 7 bits wait between calls, so a 12-bit code fits the 32-bit store with room
// to spare.
class BitWriter {
 public:
  void put(unsigned code, int bits) {
    acc_ |= std::uint32_t(code) << count_;
    count_ += bits;
    while (count_ >= 8) {
      out_.push_back(std::uint8_t(acc_ & 0xFF));
      acc_ >>= 8;
      count_ -= 8;
    }
  }
  // Fills the last byte up with zero bits and gives the buffer away, so it is the last call on a
  // writer.
  std::vector<std::uint8_t> finish() {
    if (count_ > 0)
      out_.push_back(std::uint8_t(acc_ & 0xFF));
    acc_ = 0;
    count_ = 0;
    return std::move(out_);
  }

 private:
  std::vector<std::uint8_t> out_;
  std::uint32_t acc_ = 0;
  int count_ = 0;
};

}  // namespace

// Keeps the longest run already in the table as `prefix` and writes its code when the next index
// would make an unknown run. Each index must be below 2^minCodeSize, or it would be taken for the
// clear code, the end code or a table entry. The single index 1 at code size 2 gives the codes 4
// (clear), 1 and 5 (end).
std::vector<std::uint8_t> lzwEncode(const std::vector<std::uint8_t>& indices, int minCodeSize) {
  const unsigned clear = 1u << minCodeSize;
  const unsigned end = clear + 1;
  BitWriter bits;
  int width = minCodeSize + 1;
  unsigned next = clear + 2;
  // (prefix code << 8 | byte) -> code
  std::unordered_map<std::uint32_t, unsigned> table;
  // The codes below `clear` stand for themselves and are never in the table, so a reset needs only
  // to empty it.
  auto reset = [&] {
    table.clear();
    width = minCodeSize + 1;
    next = clear + 2;
  };
  bits.put(clear, width);
  if (indices.empty()) {
    bits.put(end, width);
    return bits.finish();
  }
  unsigned prefix = indices[0];
  for (std::size_t i = 1; i < indices.size(); ++i) {
    const std::uint8_t c = indices[i];
    // A prefix has at most 12 bits, so the key has at most 20 and no two pairs share one.
    const std::uint32_t key = (std::uint32_t(prefix) << 8) | c;
    auto found = table.find(key);
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    bits.put(prefix, width);
    // At code size 2 the first entries are 6 and 7; adding entry 8 widens the codes from 3 to 4
    // bits. Codes end at 4095, so with a full table a clear code is sent, still at the old width,
    // and both sides start again.
    if (next < 4096) {
      table.emplace(key, next);
      // The decoder adds its entry one code later, so it widens when `next` passes 2^width.
      if (next == (1u << width) && width < 12)
        ++width;
      ++next;
    } else {
      bits.put(clear, width);
      reset();
    }
    // The index that broke the run starts the next one, after a clear as well.
    prefix = c;
  }
  // The loop always leaves one run unwritten.
  bits.put(prefix, width);
  // The decoder's table grows by one after this code; widen in step before the end code.
  if (next < 4096 && next == (1u << width) && width < 12)
    ++width;
  bits.put(end, width);
  return bits.finish();
}

// Each block is its length and up to 255 bytes, and a zero length ends the list: 300 bytes become
// 255, 45 and the 0. Empty data gives the 0 alone.
std::vector<std::uint8_t> subBlocks(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out;
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    out.push_back(std::uint8_t(n));
    out.insert(out.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
  }
  out.push_back(0);
  return out;
}

std::vector<std::uint8_t> noiseGif(std::uint16_t side, int frames) {
  std::vector<Rgb> palette;
  for (int i = 0; i < 16; ++i)
    palette.push_back({std::uint8_t(i * 16), std::uint8_t(255 - i * 16), std::uint8_t(i * 7)});
  GifBuilder gif(side, side);
  gif.globalPalette(palette);
  // A fixed seed makes every call with the same arguments return the same bytes. It runs on from
  // frame to frame, so the frames do not repeat the first.
  std::uint32_t seed = 1;
  for (int f = 0; f < frames; ++f) {
    BuiltFrame frame;
    frame.width = frame.height = side;
    for (int i = 0; i < side * side; ++i) {
      seed = seed * 1103515245u + 12345u;
      // The top 4 bits give 0 to 15, one for each palette entry; the low bits of such a generator
      // repeat after a short cycle.
      frame.indices.push_back(std::uint8_t(seed >> 28));
    }
    gif.frame(frame);
  }
  return gif.build();
}

// Draws a frame as text, one character per pixel: '0' to '9' are 0 to 9 and 'a' to 'z' are 10 to
// 35. The rows "01" and "a2" make a 2x2 frame with the indices 0, 1, 10, 2. The first row sets the
// width that the others must match; no rows give a 0x0 frame.
BuiltFrame frameFromRows(std::uint16_t left,
                         std::uint16_t top,
                         const std::vector<std::string>& rows) {
  BuiltFrame frameLayout;
  frameLayout.left = left;
  frameLayout.top = top;
  frameLayout.height = std::uint16_t(rows.size());
  frameLayout.width = rows.empty() ? 0 : std::uint16_t(rows[0].size());
  for (const std::string& row : rows) {
    if (row.size() != frameLayout.width)
      throw std::invalid_argument("rows of different lengths");
    for (char ch : row) {
      if (ch >= '0' && ch <= '9') {
        frameLayout.indices.push_back(std::uint8_t(ch - '0'));
      } else if (ch >= 'a' && ch <= 'z') {
        frameLayout.indices.push_back(std::uint8_t(ch - 'a' + 10));
      } else {
        throw std::invalid_argument("index characters are 0-9 and a-z");
      }
    }
  }
  return frameLayout;
}

GifBuilder::GifBuilder(std::uint16_t screenWidth, std::uint16_t screenHeight)
    : screenWidth_(screenWidth), screenHeight_(screenHeight) {}

GifBuilder& GifBuilder::globalPalette(std::vector<Rgb> colours) {
  globalPalette_ = std::move(colours);
  return *this;
}

GifBuilder& GifBuilder::backgroundIndex(std::uint8_t index) {
  backgroundIndex_ = index;
  return *this;
}

GifBuilder& GifBuilder::frame(BuiltFrame frameLayout) {
  blocks_.push_back(Block{std::move(frameLayout), {}});
  return *this;
}

GifBuilder& GifBuilder::comment(const std::string& text) {
  std::vector<std::uint8_t> bytes{0x21, 0xFE};
  const std::vector<std::uint8_t> body = subBlocks({text.begin(), text.end()});
  bytes.insert(bytes.end(), body.begin(), body.end());
  return raw(std::move(bytes));
}

// The first length byte counts the application name, whatever its length; then comes a 3-byte
// block with the count, low byte first. By convention a count of 0 loops for ever.
GifBuilder& GifBuilder::looping(std::uint16_t count, const std::string& application) {
  std::vector<std::uint8_t> bytes{0x21, 0xFF, std::uint8_t(application.size())};
  bytes.insert(bytes.end(), application.begin(), application.end());
  bytes.insert(bytes.end(), {3, 1, std::uint8_t(count & 0xFF), std::uint8_t(count >> 8), 0});
  return raw(std::move(bytes));
}

// The bytes go out unchanged and unchecked between the blocks around them, so a test can put
// anything there.
GifBuilder& GifBuilder::raw(std::vector<std::uint8_t> bytes) {
  blocks_.push_back(Block{std::nullopt, std::move(bytes)});
  return *this;
}

GifBuilder& GifBuilder::trailer(bool write) {
  trailer_ = write;
  return *this;
}

std::vector<std::uint8_t> GifBuilder::build() const {
  return buildImpl(nullptr);
}

// Does a whole build and keeps only the positions, so they match what build() returns, and it
// throws for the same frames.
std::vector<std::size_t> GifBuilder::descriptorOffsets() const {
  std::vector<std::size_t> offsets;
  buildImpl(&offsets);
  return offsets;
}

std::vector<std::uint8_t> GifBuilder::buildImpl(std::vector<std::size_t>* offsets) const {
  std::vector<std::uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
  put16(out, screenWidth_);
  put16(out, screenHeight_);
  std::uint8_t flags = 0;
  // The top bit says that a palette follows and the low three hold its bits less one: 5 colours
  // give 0x82.
  if (!globalPalette_.empty())
    flags = std::uint8_t(0x80 | (paletteBits(globalPalette_.size()) - 1));
  out.push_back(flags);
  out.push_back(backgroundIndex_);
  out.push_back(0);  // pixel aspect ratio
  if (!globalPalette_.empty())
    putPalette(out, globalPalette_);

  for (const Block& block : blocks_) {
    if (!block.frame) {
      out.insert(out.end(), block.bytes.begin(), block.bytes.end());
      continue;
    }
    const BuiltFrame& f = *block.frame;
    // The control block must come right before the frame it applies to. Disposal 2 with a
    // transparent index packs to (2 << 2) | 1 = 9.
    if (f.control) {
      const int transparent = f.transparentIndex >= 0 ? 1 : 0;
      out.insert(out.end(),
                 {0x21, 0xF9, 0x04, std::uint8_t(((f.disposal & 7) << 2) | transparent)});
      put16(out, f.delay);
      out.push_back(std::uint8_t(transparent ? f.transparentIndex : 0));
      out.push_back(0);
    }
    // Taken here, the offset points at the 0x2C of the descriptor itself, not at the control block
    // before it.
    if (offsets)
      offsets->push_back(out.size());
    out.push_back(0x2C);
    put16(out, f.left);
    put16(out, f.top);
    put16(out, f.width);
    put16(out, f.height);
    std::uint8_t imageFlags = f.interlaced ? 0x40 : 0;
    if (!f.localPalette.empty())
      imageFlags |= std::uint8_t(0x80 | (paletteBits(f.localPalette.size()) - 1));
    out.push_back(imageFlags);
    if (!f.localPalette.empty())
      putPalette(out, f.localPalette);

    int codeSize = f.minCodeSize;
    // 0 asks for a fitting size; any other value is used as given. GIF allows no less than 2, even
    // for two colours. The largest index counts too, so one outside the palette can still be
    // coded: index 5 with 4 colours gives 3 bits.
    if (codeSize == 0) {
      const std::vector<Rgb>& palette = f.localPalette.empty() ? globalPalette_ : f.localPalette;
      const std::uint8_t maxIndex =
          f.indices.empty() ? 0 : *std::max_element(f.indices.begin(), f.indices.end());
      codeSize = std::max({2, paletteBits(palette.size()), paletteBits(std::size_t(maxIndex) + 1)});
    }
    out.push_back(std::uint8_t(codeSize));
    std::vector<std::uint8_t> data;
    // Raw data skips both the size check and the encoder, so it may disagree with the frame's
    // size; it is still cut into sub-blocks.
    if (f.rawData) {
      data = *f.rawData;
    } else {
      if (f.indices.size() != std::size_t(f.width) * f.height)
        throw std::invalid_argument("frame indices do not match its size");
      data =
          lzwEncode(f.interlaced ? interlace(f.indices, f.width, f.height) : f.indices, codeSize);
    }
    const std::vector<std::uint8_t> blocks = subBlocks(data);
    out.insert(out.end(), blocks.begin(), blocks.end());
  }
  if (trailer_)
    out.push_back(0x3B);
  return out;
}

}  // namespace tindrel::test
