#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tindrel {

// Assembles a PNG byte stream chunk by chunk: the signature first, each chunk with its length,
// type and CRC. The IDAT data is compressed here with libdeflate.
class PngChunks {
 public:
  explicit PngChunks(std::size_t expectedSize = 0);

  void add(const char (&type)[5], const std::uint8_t* data, std::size_t size);
  void add(const char (&type)[5], const std::vector<std::uint8_t>& data) {
    add(type, data.data(), data.size());
  }

  // Compresses the filtered scanlines as one zlib stream into IDAT chunks. `level` is
  // libdeflate's 0..12. Returns false when no compressor could be made (out of memory).
  bool addImageData(const std::uint8_t* scanlines, std::size_t size, int level);

  std::vector<std::uint8_t> finish();  // appends IEND

 private:
  std::uint8_t* beginChunk(const char (&type)[5], std::size_t size);
  void endChunk(std::size_t size);

  std::vector<std::uint8_t> bytes_;
};

}  // namespace tindrel
