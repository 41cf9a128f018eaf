#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Damage made to a whole APNG or WebP from the corpus: the chunks around it stay well formed
// (lengths, sizes and CRCs true), so only the damage itself can stop a reader.
namespace tindrel::test {

using AnimBytes = std::vector<std::uint8_t>;

// `raw` as one zlib stream (libdeflate, level 6), as a PNG's image data holds it.
AnimBytes zlibStream(const AnimBytes& raw);
// Appends one PNG chunk with its length and CRC.
void appendPngChunk(AnimBytes& png, const char* type, const AnimBytes& data);
// The PNG signature and an IHDR for 8-bit RGBA of width x height.
AnimBytes pngRgbaHeader(std::uint32_t width, std::uint32_t height);

// A corpus file's bytes (`name` under anim/).
AnimBytes animCorpusBytes(const std::string& name);

// Where the `nth` (from 0) PNG chunk of `type` starts (its length field); the file's size when
// there is none.
std::size_t pngChunkAt(const AnimBytes& png, const char* type, int nth);
// The PNG with the CRC of the chunk at `at` made wrong.
AnimBytes withBadPngCrc(AnimBytes png, std::size_t at);
// The PNG with the chunk at `at` holding only the first half of its data (an fdAT keeps its
// sequence number), its length and CRC made true: a zlib stream cut short under a good CRC.
AnimBytes withPngChunkDataHalved(const AnimBytes& png, std::size_t at);

// The WebP with the `nth` (from 0) chunk of `type` inside the ANMF frames halved (its data cut
// short, with the chunk, frame and RIFF sizes made true).
AnimBytes withWebpChunkHalved(const AnimBytes& webp, const char* type, int nth);
// The WebP with the `nth` ALPH chunk naming a compression method that does not exist.
AnimBytes withWebpAlphaMethodBroken(AnimBytes webp, int nth);

}  // namespace tindrel::test
