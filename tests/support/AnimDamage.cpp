/*
 * Builds pieces of PNG files and makes aimed damage in animated PNG and WebP files held as byte
 * vectors. A search walks the chunks by their length fields and yields an offset, from which the
 * damaging function edits or rebuilds the bytes. PNG numbers are big-endian and its chunks carry a
 * CRC over type and data. WebP sizes are little-endian and nested, so cutting a chunk also means
 * lowering the sizes of the frame and the RIFF file around it.
 */
#include "support/AnimDamage.h"

#include <libdeflate.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/PngRead.h"

namespace tindrel::test {
namespace {

std::uint32_t be32(const std::uint8_t* p) {
  // Widened before the shift: a byte of 0x80 or more moved up 24 bits would not fit an int.
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
void putBe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = std::uint8_t(v >> (24 - 8 * i));
}
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}
void putLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = std::uint8_t(v >> (8 * i));
}
// RIFF chunks start at even offsets, so 5 bytes of data take up 6, while the size field still says
// 5.
std::size_t padded(std::uint32_t size) {
  return std::size_t(size) + (size & 1);
}

// Where the `nth` chunk of `type` inside an ANMF starts, and the ANMF that holds it.
bool findWebpChunk(const AnimBytes& webp,
                   const char* type,
                   int nth,
                   std::size_t& frame,
                   std::size_t& chunk) {
  // The chunks follow the 12 bytes of "RIFF", file size and "WEBP".
  for (std::size_t at = 12; at + 8 <= webp.size(); at += 8 + padded(le32(&webp[at + 4]))) {
    if (std::memcmp(&webp[at], "ANMF", 4) != 0)
      continue;
    const std::size_t end = at + 8 + le32(&webp[at + 4]);
    // An ANMF's data opens with 16 bytes of frame settings, and the frame's own chunks follow
    // them.
    for (std::size_t in = at + 8 + 16; in + 8 <= end; in += 8 + padded(le32(&webp[in + 4]))) {
      // `nth` drops only on a matching type and counts on across frames: with 1, the first match
      // lowers it to 0 and the second is taken.
      if (std::memcmp(&webp[in], type, 4) == 0 && nth-- == 0) {
        frame = at;
        chunk = in;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

AnimBytes zlibStream(const AnimBytes& raw) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  // Sized for the worst case, then shrunk to the length really written.
  AnimBytes out(libdeflate_zlib_compress_bound(c, raw.size()));
  out.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

void appendPngChunk(AnimBytes& png, const char* type, const AnimBytes& data) {
  const std::size_t at = png.size();
  png.resize(at + 8);
  putBe32(&png[at], std::uint32_t(data.size()));
  std::memcpy(&png[at + 4], type, 4);
  png.insert(png.end(), data.begin(), data.end());
  png.resize(png.size() + 4);
  // The CRC covers the type and the data but not the length field, hence the start at `at` + 4.
  putBe32(&png[png.size() - 4], libdeflate_crc32(0, &png[at + 4], data.size() + 4));
}

AnimBytes pngRgbaHeader(std::uint32_t width, std::uint32_t height) {
  AnimBytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The last three bytes stay 0: deflate, the standard filter set, no interlacing.
  AnimBytes ihdr(13, 0);
  putBe32(&ihdr[0], width);
  putBe32(&ihdr[4], height);
  ihdr[8] = 8;  // bits per sample
  ihdr[9] = 6;  // RGBA
  appendPngChunk(png, "IHDR", ihdr);
  return png;
}

AnimBytes animCorpusBytes(const std::string& name) {
  std::ifstream in(std::filesystem::path(corpusDir()) / "anim" / name, std::ios::binary);
  return AnimBytes(std::istreambuf_iterator<char>(in), {});
}

std::size_t pngChunkAt(const AnimBytes& png, const char* type, int nth) {
  // Each step passes length, type and CRC (12 bytes) besides the data; the first chunk follows the
  // 8-byte signature.
  for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + be32(&png[at])) {
    if (std::memcmp(&png[at + 4], type, 4) == 0 && nth-- == 0)
      return at;
  }
  return png.size();
}

AnimBytes withBadPngCrc(AnimBytes png, std::size_t at) {
  // Flipping one bit always changes the CRC. `at` must be a real chunk, not the file size that
  // pngChunkAt returns for none.
  png[at + 8 + be32(&png[at])] ^= 1;
  return png;
}

AnimBytes withPngChunkDataHalved(const AnimBytes& png, std::size_t at) {
  const std::uint32_t length = be32(&png[at]);
  // An IDAT of 100 bytes keeps 50; an fdAT of 104 keeps its 4-byte sequence number and 50 of the
  // other 100.
  const std::size_t kept =
      std::memcmp(&png[at + 4], "fdAT", 4) == 0 ? 4 + (length - 4) / 2 : length / 2;
  AnimBytes out(png.begin(), png.begin() + std::ptrdiff_t(at + 8 + kept));
  putBe32(&out[at], std::uint32_t(kept));
  out.resize(out.size() + 4);
  putBe32(&out[out.size() - 4], libdeflate_crc32(0, &out[at + 4], kept + 4));
  out.insert(out.end(), png.begin() + std::ptrdiff_t(at + 12 + length), png.end());
  return out;
}

AnimBytes withWebpChunkHalved(const AnimBytes& webp, const char* type, int nth) {
  std::size_t frame = 0, chunk = 0;
  if (!findWebpChunk(webp, type, nth, frame, chunk))
    return webp;
  const std::uint32_t size = le32(&webp[chunk + 4]);
  // With size 11, `kept` is 4 and `less` is 12 - 4 = 8, the pad byte included.
  const std::uint32_t kept = (size / 2) & ~1u;  // even: no pad byte to add or drop
  const std::uint32_t less = std::uint32_t(padded(size)) - kept;
  AnimBytes out(webp.begin(), webp.begin() + std::ptrdiff_t(chunk + 8 + kept));
  out.insert(out.end(), webp.begin() + std::ptrdiff_t(chunk + 8 + padded(size)), webp.end());
  putLe32(&out[chunk + 4], kept);
  // Both outer size fields lie before the cut, so their offsets still hold in `out`.
  putLe32(&out[frame + 4], le32(&out[frame + 4]) - less);
  putLe32(&out[4], le32(&out[4]) - less);
  return out;
}

AnimBytes withWebpAlphaMethodBroken(AnimBytes webp, int nth) {
  std::size_t frame = 0, chunk = 0;
  if (findWebpChunk(webp, "ALPH", nth, frame, chunk))
    webp[chunk + 8] |= 3;  // methods 0 and 1 exist
  return webp;
}

}  // namespace tindrel::test
