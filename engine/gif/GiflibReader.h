#pragma once

#include <gif_lib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tindrel {

struct GiflibCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GiflibHandle = std::unique_ptr<GifFileType, GiflibCloser>;

// Feeds giflib from memory through its input function: byte ranges read one after another,
// so a decoder can be given the file's header followed directly by one frame.
class GiflibReader {
 public:
  GiflibReader(const std::uint8_t* data, std::size_t size) { append(data, size); }
  GiflibReader(const GiflibReader&) = delete;
  GiflibReader& operator=(const GiflibReader&) = delete;

  void append(const std::uint8_t* data, std::size_t size);
  // Appends one byte kept by the reader (at most a few per reader).
  void appendByte(std::uint8_t value);

  // DGifOpen on this reader; it reads the header. nullptr with *error set on failure.
  GifFileType* open(int* error);

  // Bytes handed to giflib so far.
  std::size_t position() const { return position_; }
  // Moves to `position` counted from the start of all ranges.
  void seek(std::size_t position);

 private:
  static int read(GifFileType* gif, GifByteType* buffer, int length);

  struct Range {
    const std::uint8_t* data;
    std::size_t size;
  };
  std::vector<Range> ranges_;
  std::array<std::uint8_t, 4> ownBytes_{};
  std::size_t ownUsed_ = 0;
  std::size_t range_ = 0;   // current range
  std::size_t offset_ = 0;  // within it
  std::size_t position_ = 0;
};

}  // namespace tindrel
