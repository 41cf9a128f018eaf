#pragma once

#include <cstddef>
#include <mutex>
#include <variant>
#include <vector>

#include "tindrel/IndexedImage.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

using JobImage = std::variant<IndexedImage, RgbaImage>;

// Pictures of finished encode jobs, handed back by the workers so that the next frame's copy
// reuses their memory: a fresh buffer per frame cost a page fault per 4 KiB. At most `keep`
// are held; more are freed.
class JobImageSpares {
 public:
  explicit JobImageSpares(std::size_t keep) : keep_(keep) {}

  void giveBack(JobImage&& image);
  // A copy of `source`, in a spare's memory when there is one.
  JobImage copyOf(const IndexedImage& source);
  JobImage copyOf(const RgbaImage& source);

 private:
  template <class Image>
  Image takeSpare(std::vector<Image>& spares);

  std::mutex mutex_;
  std::size_t keep_;
  std::vector<IndexedImage> indexed_;
  std::vector<RgbaImage> rgba_;
};

}  // namespace tindrel
