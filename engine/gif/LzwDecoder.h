#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tindrel {

// A frame's palette indices as the decoders below leave them. Meant to be kept from frame to
// frame: its buffer only grows, and is neither cleared nor shrunk, so a frame costs no fill.
class LzwIndices {
 public:
  LzwIndices();

  const std::uint8_t* data() const { return buffer_.data() + kPrefix; }
  std::uint64_t size() const { return size_; }

 private:
  friend std::uint64_t decodeSoundLzw(const std::uint8_t* bytes,
                                      std::size_t size,
                                      std::size_t firstBlock,
                                      int minCodeSize,
                                      std::uint64_t limit,
                                      std::vector<std::uint8_t>& scratch,
                                      LzwIndices& out);

  // The bytes 0..255 come first, so that a literal code is a string in the buffer like any
  // other.
  static constexpr std::size_t kPrefix = 256;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t size_ = 0;
};

// Decodes the first `pixels` palette indices of a frame's LZW data into `out`. `pixels` must be
// at most what countLzwPixels() found sound for the same data: then every code read is defined
// and the indices are the ones giflib gives, several times faster (a code's string is copied
// from where it last appeared in the output instead of being walked through the table). False,
// with `out` unspecified, if the data is not as sound as promised; the caller then decodes the
// frame another way. `scratch` holds the data bytes without their block lengths.
bool decodeLzw(const std::uint8_t* bytes,
               std::size_t size,
               std::size_t firstBlock,
               int minCodeSize,
               std::uint64_t pixels,
               std::vector<std::uint8_t>& scratch,
               LzwIndices& out);

// The same in one pass for data not counted before: decodes until `limit` indices or to where
// countLzwPixels() stops (the end code, a bad code, the end of the data), and returns how many
// it decoded, which is what countLzwPixels() returns for the same data and limit. `out` holds
// them. `out` grows to `limit` indices and 4 KiB more, whatever the data. At most 2^31 indices
// (the table holds 32-bit offsets): a larger limit decodes no more.
std::uint64_t decodeSoundLzw(const std::uint8_t* bytes,
                             std::size_t size,
                             std::size_t firstBlock,
                             int minCodeSize,
                             std::uint64_t limit,
                             std::vector<std::uint8_t>& scratch,
                             LzwIndices& out);

}  // namespace tindrel
