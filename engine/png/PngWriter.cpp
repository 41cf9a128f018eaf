/*
 * Turns a picture into PNG bytes in a per-thread buffer, then copies them to the caller or writes
 * them to a file. An RGBA picture is first tried as palette indices and falls back to truecolour.
 * Both ways lay the rows out with a spare byte in front of each, settle on a filter, and append
 * the chunks around the compressed rows. The buffers are reused from picture to picture, so the
 * encoded bytes must be used before releaseHugeBuffers runs.
 */
#include "engine/png/PngWriter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#include "engine/io/AtomicFile.h"
#include "engine/png/ByteBuffer.h"
#include "engine/png/PngChunks.h"
#include "engine/png/PngFilterChoice.h"
#include "engine/png/PngFilterTrials.h"
#include "engine/png/PngPalette.h"

namespace tindrel {
namespace {

// Colour type bytes as PNG defines them; headerChunk stores them unchanged.
enum ColourType : std::uint8_t { kTruecolour = 2, kPalette = 3, kTruecolourAlpha = 6 };

// Builds the 13 data bytes of IHDR; `bitDepth` is bits per palette index, or per channel for
// truecolour.
std::vector<std::uint8_t> headerChunk(std::uint32_t width,
                                      std::uint32_t height,
                                      unsigned bitDepth,
                                      ColourType colourType) {
  std::vector<std::uint8_t> ihdr(13, 0);  // compression, filter and interlace method 0
  // PNG stores integers with the high byte first: a width of 300 becomes 0, 0, 1, 44.
  for (int i = 0; i < 4; ++i) {
    ihdr[std::size_t(i)] = std::uint8_t(width >> (24 - 8 * i));
    ihdr[std::size_t(4 + i)] = std::uint8_t(height >> (24 - 8 * i));
  }
  ihdr[8] = std::uint8_t(bitDepth);
  ihdr[9] = colourType;
  return ihdr;
}

// Smallest depth PNG allows whose indices cover the palette: 5 colours need 3 bits, which is no
// PNG depth, so they take 4; 17 colours take 8.
unsigned bitDepthFor(std::size_t paletteSize) {
  if (paletteSize <= 2)
    return 1;
  if (paletteSize <= 4)
    return 2;
  if (paletteSize <= 16)
    return 4;
  return 8;
}

// Packs a row of indices below 2^depth into bytes, leftmost pixel in the high bits.
void packRow(const std::uint8_t* indices, std::uint32_t width, unsigned depth, std::uint8_t* out) {
  const unsigned perByte = 8 / depth;
  for (std::uint32_t x = 0; x < width; x += perByte) {
    const std::uint32_t end = std::min(width, x + perByte);
    unsigned byte = 0;
    // The shift falls by `depth` before each pixel. At depth 2 the indices 1, 2, 3 give 64 + 32 +
    // 12 = 108. A row that ends inside a byte leaves the low bits zero.
    unsigned shift = 8;
    for (std::uint32_t i = x; i < end; ++i) {
      shift -= depth;
      byte |= unsigned(indices[i]) << shift;
    }
    *out++ = std::uint8_t(byte);
  }
}

// Eight lookups per word: twice the speed of the byte loop GCC vectorises with emulated gathers.
void renumberRow(const std::uint8_t* __restrict src,
                 std::uint32_t width,
                 const std::array<std::uint8_t, 256>& table,
                 std::uint8_t* __restrict out) {
  std::uint32_t x = 0;
  // Byte k of the word read goes to byte k of the word written, so the result is the same in
  // either byte order. memcpy allows rows at any alignment.
  for (; x + 8 <= width; x += 8) {
    std::uint64_t in;
    std::memcpy(&in, src + x, 8);
    std::uint64_t word = 0;
    for (unsigned k = 0; k < 8; ++k)
      word |= std::uint64_t(table[(in >> (8 * k)) & 0xFF]) << (8 * k);
    std::memcpy(out + x, &word, 8);
  }
  // The last width % 8 pixels, which would not fill a word.
  for (; x < width; ++x)
    out[x] = table[src[x]];
}

// --compression smallest compresses pictures whole each way worth trying up to this size of rows.
constexpr std::size_t kTriedRowBytesAtMost = std::size_t(64) << 20;

// Buffers kept per thread, as a split encodes frame after frame of one size: the rows laid out
// for filtering (every byte rewritten for each picture) and the encoded file.
ByteBuffer& threadScanlines() {
  thread_local ByteBuffer scanlines;
  return scanlines;
}

ByteBuffer& threadPng() {
  thread_local ByteBuffer png;
  return png;
}

// What all threads keep between pictures, so that 256 workers on a large GIF do not hold 256
// pictures' worth of buffers: threads past it let theirs go after each picture.
constexpr std::size_t kKeptByAllThreads = std::size_t(64) << 20;
// Sum of the buffer capacities that threads have kept; atomic because workers change it without a
// lock.
std::atomic<std::size_t> keptByAllThreads{0};

// A thread's part of keptByAllThreads, given back when the thread ends with its buffers.
struct KeptShare {
  std::size_t bytes = 0;
  ~KeptShare() { keptByAllThreads -= bytes; }
};

// Called once the encoded file has been used.
void releaseHugeBuffers() {
  constexpr std::size_t kKeptBytes = std::size_t(32) << 20;
  ByteBuffer& scanlines = threadScanlines();
  ByteBuffer& png = threadPng();
  // First limit, per buffer: one huge picture must not leave its memory with the thread.
  scanlines.releaseIfOver(kKeptBytes);
  png.releaseIfOver(kKeptBytes);
  thread_local KeptShare share;
  const std::size_t kept = scanlines.capacity() + png.capacity();
  // The share from the previous picture is taken back before the new one is added; otherwise a
  // thread keeping 10 MiB each time would count as 20 after its second picture.
  keptByAllThreads -= std::exchange(share.bytes, 0);
  // fetch_add returns the total before the addition, hence the second `+ kept`. With 60 MiB kept
  // by others, a thread with 6 MiB reaches 66, over the limit of 64, so it withdraws its 6 and
  // frees both buffers. Adding first and checking afterwards keeps two threads from both claiming
  // the same remaining room.
  if (keptByAllThreads.fetch_add(kept) + kept > kKeptByAllThreads) {
    keptByAllThreads -= kept;
    scanlines.releaseIfOver(0);
    png.releaseIfOver(0);
    return;
  }
  share.bytes = kept;
}

// The pointer is into this thread's buffer: it holds until the next resize or release, so one
// picture at a time per thread.
std::uint8_t* scanlinesOfSize(std::size_t size) {
  ByteBuffer& scanlines = threadScanlines();
  scanlines.resize(size);
  return scanlines.data();
}

// `renumber` (when given) maps each index to its entry in `palette`; applied while the rows are
// laid out, so no renumbered copy of the picture is made.
bool encodePalette(std::uint32_t width,
                   std::uint32_t height,
                   const std::uint8_t* indices,
                   const std::array<std::uint8_t, 256>* renumber,
                   const RgbaColour* palette,
                   std::size_t paletteSize,
                   const PngOptions& options,
                   ByteBuffer& out) {
  const unsigned depth = bitDepthFor(paletteSize);
  // Rounded up to whole bytes: 5 pixels at depth 4 are 20 bits, so 3 bytes. Widening width to
  // size_t first keeps the product from overflowing 32 bits.
  const std::size_t rowBytes = (std::size_t(width) * depth + 7) / 8;
  const std::size_t stride = rowBytes + 1;
  std::uint8_t* const scanlines = scanlinesOfSize(stride * height);
  // Holds one renumbered row while it waits to be packed; at depth 8 the renumbered bytes go
  // straight into the scanline.
  std::vector<std::uint8_t> renumberedRow(renumber ? width : 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* src = indices + std::size_t(y) * width;
    // The + 1 skips the byte that receives the row's filter type.
    std::uint8_t* dst = scanlines + std::size_t(y) * stride + 1;
    if (renumber) {
      std::uint8_t* renumbered = depth == 8 ? dst : renumberedRow.data();
      renumberRow(src, width, *renumber, renumbered);
      src = renumbered;
    }
    if (depth == 8) {
      // After renumbering at depth 8, src already is dst and there is nothing to copy.
      if (src != dst)
        std::memcpy(dst, src, width);
    } else {
      packRow(src, width, depth, dst);
    }
  }
  // Trials hold the rows once more and two compressed streams: the largest pictures are judged
  // on a sample instead.
  const PngRowFilter filter =
      options.paletteFilter == PngRowFilter::Tried && stride * height > kTriedRowBytesAtMost
          ? PngRowFilter::Sampled
          : options.paletteFilter;
  // Must see the rows before filterScanlines overwrites them. Besides the filter it settles the
  // level, so the code below uses chosen.level and not the level in the options.
  const PaletteEncoding chosen =
      choosePaletteEncoding(scanlines, rowBytes, height, 1, filter, options.compressionLevel);
  std::vector<std::uint8_t> triedStream;
  if (chosen.filter == PngRowFilter::Tried) {
    // The trials deliver a finished compressed stream, which is written as it is further down. An
    // empty stream means failure.
    triedStream = smallestFilteredStream(scanlines, rowBytes, height, 1, chosen.level);
    if (triedStream.empty())
      return false;
  } else {
    filterScanlines(scanlines, rowBytes, height, 1, chosen.filter);
  }

  // tRNS runs up to the last entry that is not fully opaque; entries after it default to 255.
  std::vector<std::uint8_t> plte(paletteSize * 3);
  // One past the last entry that is not opaque: alphas 0, 255, 128, 255 give 3, so the opaque
  // entry between is written too. An opaque palette gives 0 and no tRNS.
  std::size_t trnsSize = 0;
  for (std::size_t i = 0; i < paletteSize; ++i) {
    std::memcpy(&plte[i * 3], palette[i].data(), 3);
    if (palette[i][3] != 255)
      trnsSize = i + 1;
  }
  std::vector<std::uint8_t> trns(trnsSize);
  for (std::size_t i = 0; i < trnsSize; ++i)
    trns[i] = palette[i][3];

  // PNG requires this order: IHDR first, PLTE before tRNS, and both before the image data.
  PngChunks png(out);
  png.add("IHDR", headerChunk(width, height, depth, kPalette));
  png.add("PLTE", plte);
  if (!trns.empty())
    png.add("tRNS", trns);
  if (!triedStream.empty())
    png.addCompressedImageData(triedStream.data(), triedStream.size());
  else if (!png.addImageData(scanlines, stride * height, chosen.level))
    return false;
  png.finish();
  return true;
}

// Writes 8-bit RGB or RGBA rows. Without alpha the fourth byte of each pixel is dropped, so the
// caller must have found the picture fully opaque or the result is no longer lossless.
bool encodeTruecolour(const RgbaImage& image,
                      bool withAlpha,
                      const PngOptions& options,
                      ByteBuffer& out) {
  const unsigned channels = withAlpha ? 4 : 3;
  const std::size_t rowBytes = std::size_t(image.width) * channels;
  const std::size_t stride = rowBytes + 1;
  std::uint8_t* const scanlines = scanlinesOfSize(stride * image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* src = image.row(y);
    std::uint8_t* dst = scanlines + std::size_t(y) * stride + 1;
    if (withAlpha) {
      std::memcpy(dst, src, rowBytes);
    } else {
      for (std::uint32_t x = 0; x < image.width; ++x, src += 4, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
      }
    }
  }
  PngRowFilter filter = options.truecolourFilter;
  // Tried is handled as Sampled here, which leaves a filter that filterScanlines accepts. A fixed
  // filter or Adaptive goes through as given.
  if (filter == PngRowFilter::Sampled || filter == PngRowFilter::Tried) {
    filter = chooseTruecolourFilter(scanlines, rowBytes, image.height, channels);
  }
  filterScanlines(scanlines, rowBytes, image.height, channels, filter);

  PngChunks png(out);
  png.add("IHDR",
          headerChunk(image.width, image.height, 8, withAlpha ? kTruecolourAlpha : kTruecolour));
  if (!png.addImageData(scanlines, stride * image.height, options.truecolourLevel))
    return false;
  png.finish();
  return true;
}

// ANDs the alpha bytes together: a single bit missing in one of them leaves the result below 255.
// It reads width * height * 4 bytes, so the caller checks the size of `pixels` beforehand.
bool isFullyOpaque(const RgbaImage& image) {
  const std::uint8_t* p = image.pixels.data();
  const std::size_t size = std::size_t(image.width) * image.height * 4;
  std::uint8_t all = 255;
  for (std::size_t i = 3; i < size; i += 4)
    all &= p[i];
  return all == 255;
}

// Fails when planPngPalette gives no plan. A null table tells encodePalette that the indices can
// be used as they stand.
bool encodeInto(const IndexedImage& image, const PngOptions& options, ByteBuffer& out) {
  const auto plan = planPngPalette(image);
  if (!plan)
    return false;
  return encodePalette(image.width, image.height, image.indices.data(),
                       plan->keepsIndices ? nullptr : &plan->newIndex, plan->palette.data(),
                       plan->palette.size(), options, out);
}

// The size check comes first because the later steps read the pixels by width and height alone.
// Alpha is kept for truecolour as soon as one pixel is not opaque.
bool encodeInto(const RgbaImage& image, const PngOptions& options, ByteBuffer& out) {
  if (image.empty() || image.pixels.size() < std::size_t(image.width) * image.height * 4)
    return false;
  if (const auto indexed = indexColours(image))
    return encodeInto(*indexed, options, out);
  return encodeTruecolour(image, !isFullyOpaque(image), options, out);
}

// Copies the bytes out before the buffers may be freed; a failed encoding returns an empty vector,
// whatever the buffer holds by then.
template <typename Image>
std::vector<std::uint8_t> encodeToVector(const Image& image, const PngOptions& options) {
  ByteBuffer& png = threadPng();
  std::vector<std::uint8_t> bytes;
  if (encodeInto(image, options, png))
    bytes.assign(png.data(), png.data() + png.size());
  releaseHugeBuffers();
  return bytes;
}

// `folder` -1: `path` as it is; else the file `path` names in that opened folder.
template <typename Image>
Result encodeAndSave(const Image& image,
                     int folder,
                     const std::string& path,
                     const PngOptions& options) {
  if (image.empty())
    return Result::failure(ErrorKind::WriteFailed, "the picture is empty");
  ByteBuffer& png = threadPng();
  Result result;
  // Running out of memory while encoding or writing becomes a Result, and control still reaches
  // the release below, so a failed picture does not leave huge buffers behind.
  try {
    if (!encodeInto(image, options, png))
      result = Result::failure(ErrorKind::WriteFailed, "cannot encode as PNG");
    else if (folder < 0)
      result = writeFileAtomically(path, png.data(), png.size());
    else
      result = writeFileAtomicallyIn(folder, path, png.data(), png.size());
  } catch (const std::bad_alloc&) {
    result = Result::failure(ErrorKind::WriteFailed, "not enough memory");
  }
  releaseHugeBuffers();
  return result;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const RgbaImage& image) {
  return encodePng(image, PngOptions());
}

std::vector<std::uint8_t> encodePng(const RgbaImage& image, const PngOptions& options) {
  return encodeToVector(image, options);
}

std::vector<std::uint8_t> encodePng(const IndexedImage& image) {
  return encodePng(image, PngOptions());
}

std::vector<std::uint8_t> encodePng(const IndexedImage& image, const PngOptions& options) {
  return encodeToVector(image, options);
}

Result savePng(const RgbaImage& image, const std::string& path, const PngOptions& options) {
  return encodeAndSave(image, -1, path, options);
}

Result savePng(const IndexedImage& image, const std::string& path, const PngOptions& options) {
  return encodeAndSave(image, -1, path, options);
}

// `folder` must not be negative: encodeAndSave takes a negative value to mean that there is no
// folder and would use `name` as a path.
Result savePngIn(const RgbaImage& image,
                 int folder,
                 const std::string& name,
                 const PngOptions& options) {
  return encodeAndSave(image, folder, name, options);
}

Result savePngIn(const IndexedImage& image,
                 int folder,
                 const std::string& name,
                 const PngOptions& options) {
  return encodeAndSave(image, folder, name, options);
}

// Starts from the defaults and changes only what the choice asks for: Fast leaves truecolour at
// its default level, Smallest raises both levels, and any other value returns the defaults.
PngOptions pngOptionsFor(Compression compression) {
  PngOptions options;
  if (compression == Compression::Fast) {
    options.compressionLevel = kLevelFastByContent;
  } else if (compression == Compression::Smallest) {
    options.compressionLevel = 12;
    options.paletteFilter = PngRowFilter::Tried;
    options.truecolourLevel = 12;
  }
  return options;
}

}  // namespace tindrel
