#include "tindrel/FrameImage.h"

#include "engine/compose/FrameCursor.h"
#include "engine/gif/GifFile.h"
#include "engine/io/SourceFile.h"

namespace tindrel {
namespace {

const RgbaImage& emptyPicture() {
  static const RgbaImage empty;
  return empty;
}

}  // namespace

FrameImage::FrameImage() = default;
FrameImage::~FrameImage() = default;
FrameImage::FrameImage(FrameImage&&) noexcept = default;
FrameImage& FrameImage::operator=(FrameImage&&) noexcept = default;

FrameImage::FrameImage(std::shared_ptr<const GifFile> file, std::size_t cacheBytes)
    : file_(std::move(file)) {
  if (file_)
    cursor_ = std::make_unique<FrameCursor>(file_, cacheBytes);
}

FrameImage FrameImage::open(const std::string& path) {
  std::shared_ptr<const GifFile> file;
  const Result opened = GifFile::open(path, file);
  FrameImage image(std::move(file));
  image.loadResult_ = opened;
  return image;
}

FrameImage FrameImage::fromBytes(std::vector<std::uint8_t> bytes) {
  std::shared_ptr<const GifFile> file;
  const Result parsed = GifFile::parse(std::move(bytes), file);
  FrameImage image(std::move(file));
  image.loadResult_ = parsed;
  return image;
}

const Result& FrameImage::loadResult() const {
  return loadResult_;
}

std::optional<EarlyEnd> FrameImage::endsEarly() const {
  return file_ ? file_->endsEarly() : std::nullopt;
}

Result FrameImage::sourceState() const {
  return file_ ? file_->source().checkUnchanged() : Result::success();
}

std::size_t FrameImage::frameCount() const {
  return file_ ? file_->frameCount() : 0;
}
std::uint32_t FrameImage::width() const {
  return file_ ? file_->width() : 0;
}
std::uint32_t FrameImage::height() const {
  return file_ ? file_->height() : 0;
}

std::uint16_t FrameImage::frameDelayCentiseconds(std::size_t index) const {
  return file_ && index < file_->frameCount() ? file_->frame(index).delay : 0;
}

std::optional<std::uint16_t> FrameImage::loopCount() const {
  return file_ ? file_->loopCount() : std::nullopt;
}

void FrameImage::selectActiveFrame(std::size_t index) {
  if (cursor_)
    cursor_->select(index);
}

std::size_t FrameImage::activeFrameIndex() const {
  return cursor_ ? cursor_->selected() : 0;
}

std::size_t FrameImage::firstFrameComposedFor(std::size_t index) const {
  return cursor_ ? cursor_->firstPaintedFor(index) : index;
}

const RgbaImage& FrameImage::activeFrame() const {
  return cursor_ ? cursor_->rgba() : emptyPicture();
}

const IndexedImage* FrameImage::activeFrameIndexed() const {
  return cursor_ ? cursor_->indexed() : nullptr;
}

}  // namespace tindrel
