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

PngChunks::PngChunks(std::size_t expectedSize) {
  bytes_.reserve(expectedSize + sizeof kSignature);
  bytes_.resize(sizeof kSignature);
  std::memcpy(bytes_.data(), kSignature, sizeof kSignature);
}

std::uint8_t* PngChunks::beginChunk(const char (&type)[5], std::size_t size) {
  const std::size_t at = bytes_.size();
  bytes_.resize(at + 8 + size + 4);
  putBigEndian32(&bytes_[at], std::uint32_t(size));
  std::memcpy(&bytes_[at + 4], type, 4);
  return &bytes_[at + 8];
}

// The chunk of `size` data bytes must be the last one in bytes_ apart from its CRC.
void PngChunks::endChunk(std::size_t size) {
  std::uint8_t* crcAt = bytes_.data() + bytes_.size() - 4;
  const std::uint8_t* typeAt = crcAt - size - 4;
  putBigEndian32(crcAt, libdeflate_crc32(0, typeAt, size + 4));
}

void PngChunks::add(const char (&type)[5], const std::uint8_t* data, std::size_t size) {
  std::uint8_t* out = beginChunk(type, size);
  if (size > 0)
    std::memcpy(out, data, size);
  endChunk(size);
}

bool PngChunks::addImageData(const std::uint8_t* scanlines, std::size_t size, int level) {
  libdeflate_compressor* compressor = threadCompressor(level);
  if (!compressor)
    return false;
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor, size);

  // Compress straight into place behind an IDAT header, then trim to the real length.
  const std::size_t headerAt = bytes_.size();
  bytes_.resize(headerAt + 8 + bound + 4);
  const std::size_t compressed =
      libdeflate_zlib_compress(compressor, scanlines, size, &bytes_[headerAt + 8], bound);
  if (compressed == 0)
    return false;  // cannot happen with the bound's room
  if (compressed <= kMaxChunkData) {
    bytes_.resize(headerAt + 8 + compressed + 4);
    putBigEndian32(&bytes_[headerAt], std::uint32_t(compressed));
    std::memcpy(&bytes_[headerAt + 4], "IDAT", 4);
    endChunk(compressed);
    return true;
  }

  // Only for pictures of gigabytes: split the stream over several IDAT chunks.
  std::vector<std::uint8_t> stream(bytes_.begin() + std::ptrdiff_t(headerAt + 8),
                                   bytes_.begin() + std::ptrdiff_t(headerAt + 8 + compressed));
  bytes_.resize(headerAt);
  for (std::size_t at = 0; at < stream.size(); at += kMaxChunkData) {
    add("IDAT", stream.data() + at, std::min(kMaxChunkData, stream.size() - at));
  }
  return true;
}

std::vector<std::uint8_t> PngChunks::finish() {
  add("IEND", nullptr, 0);
  return std::move(bytes_);
}

}  // namespace tindrel
