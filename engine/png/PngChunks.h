#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/png/ByteBuffer.h"

namespace tindrel {

// Assembles a PNG byte stream chunk by chunk into `out` (emptied first): the signature first,
// each chunk with its length, type and CRC. The IDAT data is compressed here with libdeflate.
class PngChunks {
 public:
  explicit PngChunks(ByteBuffer& out);

  void add(const char (&type)[5], const std::uint8_t* data, std::size_t size);
  void add(const char (&type)[5], const std::vector<std::uint8_t>& data) {
    add(type, data.data(), data.size());
  }

  // Compresses the filtered scanlines as one zlib stream into IDAT chunks. `level` is
  // libdeflate's 0..12. Returns false when no compressor could be made (out of memory).
  bool addImageData(const std::uint8_t* scanlines, std::size_t size, int level);

  // A zlib stream compressed elsewhere, as IDAT chunks.
  void addCompressedImageData(const std::uint8_t* stream, std::size_t size);

  void finish();  // appends IEND

 private:
  void endChunk(std::size_t size);

  ByteBuffer& bytes_;
};

}  // namespace tindrel
