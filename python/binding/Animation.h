#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tindrel/Engine.h"

namespace tindrel::python {

// One opened GIF as Python sees it. Python threads may share it while the GIL is released, so
// each frame access holds the lock: the cursor is one object.
class Animation {
 public:
  explicit Animation(FrameImage image);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::size_t frameCount() const { return frameCount_; }
  // As the file gives them: a GIF's hundredths of a second × 10.
  const std::vector<std::uint32_t>& delaysMs() const { return delaysMs_; }
  // As browsers play them: delays of 0 and 1 hundredths as 100 ms, since many files carry them
  // by mistake and would otherwise flash past.
  const std::vector<std::uint32_t>& playedDelaysMs() const { return playedDelaysMs_; }
  // frames.json's source format: "gif", "apng", "png" (a still PNG), "webp" or "avif".
  const std::string& format() const { return format_; }
  // 0 = forever; none when the file has no looping extension (browsers play it once).
  std::optional<std::uint16_t> loopCount() const { return loopCount_; }
  std::size_t frameBytes() const { return std::size_t(width_) * height_ * 4; }
  // Set when the file is cut short (its frames go as far as it does, as in a browser).
  const std::optional<EarlyEnd>& endsEarly() const { return endsEarly_; }

  // Fails when the file opened by path was cut, emptied or rewritten since it was opened: the
  // pixels made since are not the file's.
  Result sourceState() const;

  // Composes frame `index` and copies its RGBA rows to `out` (frameBytes() bytes). The index
  // must be below frameCount(). False when closed.
  bool copyFrame(std::size_t index, std::uint8_t* out);
  // The frames at `indices`, in that order, one after another in `out`; each is composed once,
  // walking them in file order so that a sample of a long file costs no more than needed.
  // False when closed.
  bool copyFrames(const std::vector<std::size_t>& indices, std::uint8_t* out);

  // The opened file, for work on a cursor of its own (frame records); empty when closed.
  ImageFile file() const;

  // Lets go of the file, its descriptor and the decoded frames; the sizes stay known.
  void close();
  bool closed() const;

 private:
  void copyActiveFrame(std::uint8_t* out) const;

  mutable std::mutex mutex_;
  bool closed_ = false;
  FrameImage image_;
  std::uint32_t width_;
  std::uint32_t height_;
  std::size_t frameCount_;
  std::vector<std::uint32_t> delaysMs_;
  std::vector<std::uint32_t> playedDelaysMs_;
  std::string format_;
  std::optional<std::uint16_t> loopCount_;
  std::optional<EarlyEnd> endsEarly_;
};

}  // namespace tindrel::python
