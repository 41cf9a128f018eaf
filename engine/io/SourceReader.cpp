#include "engine/io/SourceReader.h"

#include <algorithm>
#include <cstring>

namespace tindrel {

// Loads the window so that it holds [offset, offset + length). A read going backwards (a walk
// from the last frame) gets a window ending there, one going forwards a window starting there.
bool SourceReader::fill(std::uint64_t offset, std::size_t length) {
  const std::uint64_t size = file_.size();
  std::uint64_t start = offset;
  if (offset < lastOffset_ && offset + length < capacity_)
    start = 0;
  else if (offset < lastOffset_)
    start = offset + length - capacity_;
  const std::size_t n = std::size_t(std::min<std::uint64_t>(capacity_, size - start));
  window_.resize(n);
  start_ = start;
  if (!file_.read(start, window_.data(), n)) {
    window_.clear();
    return false;
  }
  return true;
}

std::size_t SourceReader::copy(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
  const std::uint64_t size = file_.size();
  if (offset >= size)
    return 0;
  length = std::size_t(std::min<std::uint64_t>(length, size - offset));
  const bool inWindow = offset >= start_ && offset + length <= start_ + window_.size();
  if (!inWindow) {
    // Long pieces go straight to the caller: the window is for short ones.
    if (length >= capacity_ / 4) {
      lastOffset_ = offset;
      return file_.read(offset, out, length) ? length : 0;
    }
    if (!fill(offset, length))
      return 0;
  }
  lastOffset_ = offset;
  std::memcpy(out, window_.data() + (offset - start_), length);
  return length;
}

}  // namespace tindrel
