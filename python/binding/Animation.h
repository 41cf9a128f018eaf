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
//
// A PNG or WebP is opened without decoding every frame to find damaged data
// (openImageDeferringCheck): the frames composed in order are found whole as they come, frames
// passed over are checked before a later one is given, and what needs the frame count (len(),
// the delays, a negative index...) first checks the frames not yet seen (settle()). So the count
// is always the one a check at open gives, and a walk decodes each frame once.
class Animation {
 public:
  // `image` opened by openImageDeferringCheck (or checked already).
  explicit Animation(FrameImage image);

  // Composes frame 0 of a file whose frames are not checked: fails as the checked open would
  // when it does not decode. Called once, before anything else.
  Result checkFirstFrame();

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::size_t frameBytes() const { return std::size_t(width_) * height_ * 4; }

  // Checks the frames not yet known whole, so that what follows is final. May take a while:
  // callers release the GIL.
  void settle();
  bool settled() const;
  // Whether frame `index` (0 or more) may be one: true for every frame below the count, and
  // before settle() for every frame the file describes.
  bool mayHold(std::size_t index) const;

  // The frames the file describes: frameCount() once settled, perhaps more before.
  std::size_t describedFrames() const;

  // The rest is valid once settled.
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
  // Set when the file is cut short (its frames go as far as it does, as in a browser).
  const std::optional<EarlyEnd>& endsEarly() const { return endsEarly_; }

  // Fails when the file opened by path was cut, emptied or rewritten since it was opened: the
  // pixels made since are not the file's.
  Result sourceState() const;

  enum class Copied { Done, Closed, PastEnd };
  // Composes frame `index` (mayHold) and copies its RGBA rows to `out` (frameBytes() bytes).
  // PastEnd when the file turned out to end before it: it is then settled.
  Copied copyFrame(std::size_t index, std::uint8_t* out);
  // The frames at `indices`, in that order, one after another in `out`; each is composed once,
  // walking them in file order so that a sample of a long file costs no more than needed.
  // PastEnd as above: the frames below the count are copied, the rest of `out` is not.
  Copied copyFrames(const std::vector<std::size_t>& indices, std::uint8_t* out);

  // The opened file (settled), for work on a cursor of its own (frame records); empty when closed.
  ImageFile file();

  // Lets go of the file, its descriptor and the decoded frames; the sizes stay known (so the
  // frames not yet checked are checked first).
  void close();
  bool closed() const;

 private:
  void copyActiveFrame(std::uint8_t* out) const;
  void settleLocked();
  // Takes the file as ending before `frame`, its first damaged one.
  void endAt(std::size_t frame);
  void takeFacts();
  // False when composing frame `index` found the file ending before it.
  bool compose(std::size_t index);

  mutable std::mutex mutex_;
  bool closed_ = false;
  bool settled_ = true;
  std::size_t knownWhole_ = 0;  // frames [0, knownWhole_) decode whole
  FrameImage image_;
  std::uint32_t width_;
  std::uint32_t height_;
  std::size_t frameCount_ = 0;
  std::vector<std::uint32_t> delaysMs_;
  std::vector<std::uint32_t> playedDelaysMs_;
  std::string format_;
  std::optional<std::uint16_t> loopCount_;
  std::optional<EarlyEnd> endsEarly_;
};

}  // namespace tindrel::python
