/*
 * Decides from the leading chunks whether a PNG or WebP is still, sparing isStillImage a full
 * load. stillByHeader matches the signature and hands its open stream to that format's function,
 * which gives nothing when the bytes run out or the layout is unexpected.
 */
#include "engine/input/StillHeader.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstring>
#include <fstream>

namespace tindrel {
namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The acTL rules of ApngFile::parse: a chunk with a good CRC, 8 bytes long, the first such
// before IDAT, announcing 1 to 2^31 - 1 frames.
std::optional<bool> pngStill(std::ifstream& in) {
  constexpr std::uint32_t kMaxChunkLength = 0x7fffffffu;
  // Just past the signature. Seeking to absolute positions makes the 12 bytes already read by the
  // caller harmless.
  std::uint64_t pos = 8;
  for (bool first = true;; first = false) {
    std::uint8_t head[8];
    in.seekg(std::streamoff(pos));
    if (!in.read(reinterpret_cast<char*>(head), sizeof head))
      return std::nullopt;
    const std::uint32_t length = be32(head);
    const std::uint8_t* type = head + 4;
    if (length > kMaxChunkLength || (first && std::memcmp(type, "IHDR", 4) != 0))
      return std::nullopt;
    if (std::memcmp(type, "IDAT", 4) == 0)
      return true;
    if (std::memcmp(type, "IEND", 4) == 0)
      return std::nullopt;
    if (std::memcmp(type, "acTL", 4) == 0 && length == 8) {
      // Type, data and CRC. The CRC covers the first two, hence 12 bytes, and not the length
      // field.
      std::uint8_t chunk[4 + 8 + 4];
      std::memcpy(chunk, type, 4);
      if (!in.read(reinterpret_cast<char*>(chunk + 4), 12))
        return std::nullopt;
      const bool crcOk = libdeflate_crc32(0, chunk, 12) == be32(chunk + 12);
      const std::uint32_t frames = be32(chunk + 4);
      if (crcOk && frames == 1)
        return true;
      // A bad CRC or a count of 0 matches neither test, and the walk goes on to the next chunk.
      if (crcOk && frames > 1 && frames <= kMaxChunkLength)
        return std::nullopt;
    }
    // Length, type and CRC take 4 bytes each: a 13-byte IHDR at 8 puts the next chunk at 33.
    pos += 12 + std::uint64_t(length);
  }
}

// WebpFile's reader takes the VP8X flags as libwebp's demuxer gives them; a simple file (VP8 or
// VP8L first) has none.
std::optional<bool> webpStill(std::ifstream& in) {
  // Reaches through byte 20, the first of the VP8X payload, which holds the flags.
  std::uint8_t head[21];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head))
    return std::nullopt;
  if (std::memcmp(head + 12, "VP8 ", 4) == 0 || std::memcmp(head + 12, "VP8L", 4) == 0)
    return true;
  if (std::memcmp(head + 12, "VP8X", 4) == 0) {
    constexpr std::uint8_t kAnimationFlag = 0x02;
    return (head[20] & kAnimationFlag) == 0;
  }
  return std::nullopt;
}

}  // namespace

std::optional<bool> stillByHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::uint8_t magic[12] = {};
  if (!in.read(reinterpret_cast<char*>(magic), sizeof magic))
    return std::nullopt;
  constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (std::memcmp(magic, kPng, 8) == 0)
    return pngStill(in);
  if (std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WEBP", 4) == 0) {
    // webpStill counts its offsets from the start of the file.
    in.seekg(0);
    return webpStill(in);
  }
  return std::nullopt;
}

}  // namespace tindrel
