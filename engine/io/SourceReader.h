#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/io/SourceFile.h"

namespace tindrel {

// Reads a SourceFile through a small window of its bytes, so that many short reads near each
// other (the records of a parse, the frames of a walk either way) cost few system calls. One
// per thread: the window is its own.
class SourceReader {
 public:
  static constexpr std::size_t kWindowBytes = std::size_t(64) << 10;

  explicit SourceReader(const SourceFile& file, std::size_t windowBytes = kWindowBytes)
      : file_(file), capacity_(windowBytes) {}

  const SourceFile& file() const { return file_; }

  // Copies up to `length` bytes from `offset`, fewer at the end of the file; returns how many
  // (0 also when a read failed: file().failure() then says why).
  std::size_t copy(std::uint64_t offset, std::uint8_t* out, std::size_t length);

 private:
  bool fill(std::uint64_t offset, std::size_t length);

  const SourceFile& file_;
  std::size_t capacity_;
  std::vector<std::uint8_t> window_;
  std::uint64_t start_ = 0;  // file offset of window_[0]
  std::uint64_t lastOffset_ = 0;
};

}  // namespace tindrel
