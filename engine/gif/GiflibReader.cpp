/*
 * Serves giflib's read requests from a list of memory ranges, which are referenced, not copied, so
 * their bytes must outlive the reader. open() passes this object as giflib's user data, and each
 * read() resumes where the last read or seek() stopped.
 */
#include "engine/gif/GiflibReader.h"

#include <algorithm>
#include <cstring>

namespace tindrel {

void GiflibReader::append(const std::uint8_t* data, std::size_t size) {
  if (size > 0)
    ranges_.push_back({data, size});
}

void GiflibReader::appendByte(std::uint8_t value) {
  // at() throws on a fifth byte, before any range is added.
  ownBytes_.at(ownUsed_) = value;
  append(&ownBytes_[ownUsed_++], 1);
}

GifFileType* GiflibReader::open(int* error) {
  return DGifOpen(this, &GiflibReader::read, error);
}

void GiflibReader::seek(std::size_t position) {
  range_ = 0;
  std::size_t rest = position;
  // A boundary belongs to the following range: with ranges of 13 and 50 bytes, position 13 gives
  // range 1, offset 0.
  while (range_ < ranges_.size() && rest >= ranges_[range_].size) {
    rest -= ranges_[range_].size;
    ++range_;
  }
  offset_ = range_ < ranges_.size() ? rest : 0;
  position_ = position;
}

int GiflibReader::read(GifFileType* gif, GifByteType* buffer, int length) {
  auto* self = static_cast<GiflibReader*>(gif->UserData);
  std::size_t done = 0;
  while (done < std::size_t(length) && self->range_ < self->ranges_.size()) {
    const Range& range = self->ranges_[self->range_];
    const std::size_t n = std::min(std::size_t(length) - done, range.size - self->offset_);
    std::memcpy(buffer + done, range.data + self->offset_, n);
    done += n;
    self->offset_ += n;
    if (self->offset_ == range.size) {
      ++self->range_;
      self->offset_ = 0;
    }
  }
  self->position_ += done;
  // Less than `length` only once the ranges run out, which giflib takes as a failed read.
  return int(done);
}

}  // namespace tindrel
