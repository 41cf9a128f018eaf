// Placeholder until the decoder lands: every image is empty.
#include "imaging/FrameImage.h"

namespace tindrel {

class GifFile {};
class FrameCursor {
 public:
  RgbaImage canvas;
};

FrameImage::FrameImage() : cursor_(std::make_unique<FrameCursor>()) {}
// The destructor and moves are defined here, where FrameCursor is complete, because deleting the
// cursor needs the full type.
FrameImage::~FrameImage() = default;
FrameImage::FrameImage(FrameImage&&) noexcept = default;
FrameImage& FrameImage::operator=(FrameImage&&) noexcept = default;

// Failure is reported through loadResult() on the returned image, not by an exception, so callers
// have to check it.
FrameImage FrameImage::open(const std::string&) {
  FrameImage image;
  image.loadResult_ = Result::failure(ErrorKind::NotAnImage, "decoder not built yet");
  return image;
}
FrameImage FrameImage::fromBytes(std::vector<std::uint8_t>) { return open(""); }
FrameImage FrameImage::independentCursor() const { return FrameImage(); }
const Result& FrameImage::loadResult() const { return loadResult_; }
std::size_t FrameImage::frameCount() const { return 0; }
std::uint32_t FrameImage::width() const { return 0; }
std::uint32_t FrameImage::height() const { return 0; }
void FrameImage::selectActiveFrame(std::size_t) {}
std::size_t FrameImage::activeFrameIndex() const { return 0; }
// The reference points into this image's cursor and lives no longer than it. A moved-from image
// has no cursor, so this must not be called on one.
const RgbaImage& FrameImage::activeFrame() const { return cursor_->canvas; }
const IndexedImage* FrameImage::activeFrameIndexed() const { return nullptr; }
Result FrameImage::saveActiveFrameAsPng(const std::string&) const {
  return Result::failure(ErrorKind::WriteFailed, "encoder not built yet");
}

}  // namespace tindrel
