#include "engine/png/PngChunks.h"

#include "engine/png/PngDeflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

namespace tindrel {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// A chunk's length field must stay below 2^31.
constexpr std::size_t kMaxChunkData = 0x7fffffff;

void putBigEndian32(std::uint8_t* out, std::uint32_t value) {
  out[0] = std::uint8_t(value >> 24);
  out[1] = std::uint8_t(value >> 16);
  out[2] = std::uint8_t(value >> 8);
  out[3] = std::uint8_t(value);
}

}  // namespace

PngChunks::PngChunks(ByteBuffer& out) : bytes_(out) {
  bytes_.clear();
  std::memcpy(bytes_.append(sizeof kSignature), kSignature, sizeof kSignature);
}

// The chunk of `size` data bytes must be the last one in bytes_ apart from its CRC.
void PngChunks::endChunk(std::size_t size) {
  std::uint8_t* crcAt = bytes_.data() + bytes_.size() - 4;
  const std::uint8_t* typeAt = crcAt - size - 4;
  putBigEndian32(crcAt, libdeflate_crc32(0, typeAt, size + 4));
}

void PngChunks::add(const char (&type)[5], const std::uint8_t* data, std::size_t size) {
  std::uint8_t* out = bytes_.append(8 + size + 4);
  putBigEndian32(out, std::uint32_t(size));
  std::memcpy(out + 4, type, 4);
  if (size > 0)
    std::memcpy(out + 8, data, size);
  endChunk(size);
}

bool PngChunks::addImageData(const std::uint8_t* scanlines, std::size_t size, int level) {
  libdeflate_compressor* compressor = threadCompressor(level);
  if (!compressor)
    return false;
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor, size);

  // Compress straight into place behind an IDAT header, then trim to the real length.
  const std::size_t headerAt = bytes_.size();
  bytes_.append(8 + bound + 4);
  std::uint8_t* header = bytes_.data() + headerAt;
  const std::size_t compressed =
      libdeflate_zlib_compress(compressor, scanlines, size, header + 8, bound);
  if (compressed == 0)
    return false;  // cannot happen with the bound's room
  if (compressed <= kMaxChunkData) {
    bytes_.resize(headerAt + 8 + compressed + 4);
    putBigEndian32(header, std::uint32_t(compressed));
    std::memcpy(header + 4, "IDAT", 4);
    endChunk(compressed);
    return true;
  }

  // Only for pictures of gigabytes: split the stream over several IDAT chunks.
  const std::vector<std::uint8_t> stream(header + 8, header + 8 + compressed);
  bytes_.resize(headerAt);
  addCompressedImageData(stream.data(), stream.size());
  return true;
}

void PngChunks::addCompressedImageData(const std::uint8_t* stream, std::size_t size) {
  for (std::size_t at = 0; at < size; at += kMaxChunkData) {
    add("IDAT", stream + at, std::min(kMaxChunkData, size - at));
  }
}

void PngChunks::finish() {
  add("IEND", nullptr, 0);
}

}  // namespace tindrel
