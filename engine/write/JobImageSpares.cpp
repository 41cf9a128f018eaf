/*
 * Recycles picture buffers between the thread that copies frames and those that finish jobs.
 * giveBack() stores a used picture, and copyOf() overwrites one of the same kind or starts from an
 * empty one.
 */
#include "engine/write/JobImageSpares.h"

#include <utility>

namespace tindrel {

void JobImageSpares::giveBack(JobImage&& image) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The limit covers both kinds together. When it is reached nothing is moved, and the picture
  // stays with the caller to free.
  if (indexed_.size() + rgba_.size() >= keep_)
    return;
  if (IndexedImage* indexed = std::get_if<IndexedImage>(&image))
    indexed_.push_back(std::move(*indexed));
  else
    rgba_.push_back(std::move(std::get<RgbaImage>(image)));
}

template <class Image>
Image JobImageSpares::takeSpare(std::vector<Image>& spares) {
  // Held only while taking the spare, so the pixel copy runs unlocked.
  std::lock_guard<std::mutex> lock(mutex_);
  if (spares.empty())
    return Image();
  Image spare = std::move(spares.back());
  spares.pop_back();
  return spare;
}

JobImage JobImageSpares::copyOf(const IndexedImage& source) {
  IndexedImage copy = takeSpare(indexed_);
  copy.width = source.width;
  copy.height = source.height;
  // assign() reuses the spare's capacity when it suffices and replaces all its old contents.
  copy.indices.assign(source.indices.begin(), source.indices.end());
  copy.palette.assign(source.palette.begin(), source.palette.end());
  return copy;
}

JobImage JobImageSpares::copyOf(const RgbaImage& source) {
  RgbaImage copy = takeSpare(rgba_);
  copy.width = source.width;
  copy.height = source.height;
  copy.pixels.assign(source.pixels.begin(), source.pixels.end());
  return copy;
}

}  // namespace tindrel
