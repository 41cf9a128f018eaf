/*
 * Puts GIFs and the other animation formats behind one interface. The constructor makes at most
 * one of two cursors: cursor_ for a GIF, which keeps its own selected index, or animCursor_, whose
 * index is animSelected_ here. Sizes, delays and loop counts are read from file_, while pixels
 * come from the cursor, composed for the active frame. With neither cursor, the pixel calls give
 * an empty picture or nullptr.
 */
#include "tindrel/FrameImage.h"

#include <algorithm>
#include <cstring>

#include "engine/anim/AnimCursor.h"
#include "engine/compose/FrameCursor.h"
#include "engine/gif/GifFile.h"
#include "engine/input/OpenAnimation.h"
#include "engine/io/SourceFile.h"
#include "tindrel/PlayedDelay.h"

namespace tindrel {
namespace {

// One static object, so that activeFrame() can return a reference that outlives the call.
const RgbaImage& emptyPicture() {
  static const RgbaImage empty;
  return empty;
}

}  // namespace

// These four are defaulted here, where FrameCursor and AnimCursor are complete types: the
// unique_ptr members need that to delete them.
FrameImage::FrameImage() = default;
FrameImage::~FrameImage() = default;
FrameImage::FrameImage(FrameImage&&) noexcept = default;
FrameImage& FrameImage::operator=(FrameImage&&) noexcept = default;

// The body must read file_, not `file`, which has been moved from by then.
FrameImage::FrameImage(ImageFile file, std::size_t cacheBytes) : file_(std::move(file)) {
  if (file_.gif())
    cursor_ = std::make_unique<FrameCursor>(file_.gif(), cacheBytes);
  else if (file_.anim())
    animCursor_ = std::make_unique<AnimCursor>(file_.anim(), cacheBytes);
}

FrameImage FrameImage::open(const std::string& path) {
  ImageFile file;
  const Result opened = openImageFile(path, file);
  // Built whether or not opening worked: a file that is neither kind simply gets no cursor, and
  // the caller learns the reason from loadResult().
  FrameImage image(std::move(file));
  image.loadResult_ = opened;
  return image;
}

FrameImage FrameImage::fromBytes(std::vector<std::uint8_t> bytes) {
  ImageFile file;
  const Result parsed = openImageBytes(std::move(bytes), file);
  FrameImage image(std::move(file));
  image.loadResult_ = parsed;
  return image;
}

const Result& FrameImage::loadResult() const {
  return loadResult_;
}

std::optional<EarlyEnd> FrameImage::endsEarly() const {
  if (file_.gif())
    return file_.gif()->endsEarly();
  // The PNG and WebP readers keep only whole frames: such a file ends after its last one.
  if (file_.anim() && !file_.anim()->endsEarly().empty())
    return EarlyEnd{file_.anim()->bytes().size(), file_.anim()->frameCount(), false,
                    file_.anim()->endsEarly()};
  return std::nullopt;
}

Result FrameImage::sourceState() const {
  return file_.sourceState();
}

FrameImage::Format FrameImage::format() const {
  if (file_.gif())
    return Format::Gif;
  if (file_.anim()) {
    switch (file_.anim()->format()) {
      case AnimFormat::WebP:
        return Format::WebP;
      case AnimFormat::Avif:
        return Format::Avif;
      // Whatever is neither WebP nor AVIF is reported as PNG, so a new AnimFormat value needs its
      // own case above.
      default:
        return Format::Png;
    }
  }
  return Format::None;
}

bool FrameImage::animated() const {
  if (file_.anim())
    return file_.anim()->animated();
  // A GIF counts as animated even with a single frame.
  return bool(file_.gif());
}

std::size_t FrameImage::frameCount() const {
  return file_.frameCount();
}
std::uint32_t FrameImage::width() const {
  if (file_.anim())
    return file_.anim()->width();
  return file_.gif() ? file_.gif()->width() : 0;
}
std::uint32_t FrameImage::height() const {
  if (file_.anim())
    return file_.anim()->height();
  return file_.gif() ? file_.gif()->height() : 0;
}

// This and frameDelayCentiseconds() call each other, but for opposite kinds of file, so neither
// call comes back: milliseconds are the source for the other formats, centiseconds for GIF. A GIF
// delay of 7 gives 70 here.
std::uint32_t FrameImage::frameDelayMs(std::size_t index) const {
  if (file_.anim())
    return file_.anim()->frameDelayMs(index);
  return std::uint32_t(frameDelayCentiseconds(index)) * 10;
}

std::uint32_t FrameImage::framePlayedDelayMs(std::size_t index) const {
  if (file_.anim())
    return file_.anim()->framePlayedDelayMs(index);
  return playedDelayMs(frameDelayMs(index));
}

std::uint16_t FrameImage::frameDelayCentiseconds(std::size_t index) const {
  // Rounded to the nearest centisecond: 44 ms gives 4, 45 ms gives 5. The sum is 64 bits wide so
  // that adding 5 cannot wrap, and the result is capped at what 16 bits hold.
  if (file_.anim())
    return std::uint16_t(
        std::min<std::uint64_t>((std::uint64_t(frameDelayMs(index)) + 5) / 10, 65535));
  return file_.gif() && index < file_.gif()->frameCount() ? file_.gif()->frame(index).delay : 0;
}

std::optional<std::uint16_t> FrameImage::loopCount() const {
  if (file_.anim()) {
    const std::optional<std::uint32_t> loops = file_.anim()->loopCount();
    if (!loops)
      return std::nullopt;
    // Capped rather than cut: 70000 loops become 65535, where a bare cast would give 4464.
    return std::uint16_t(std::min<std::uint32_t>(*loops, 65535));
  }
  return file_.gif() ? file_.gif()->loopCount() : std::nullopt;
}

// An index out of range is ignored for both kinds: FrameCursor::select() checks it itself, but
// animSelected_ is later used as it stands, so it is checked here.
void FrameImage::selectActiveFrame(std::size_t index) {
  if (cursor_)
    cursor_->select(index);
  else if (animCursor_ && index < file_.anim()->frameCount())
    animSelected_ = index;
}

std::size_t FrameImage::activeFrameIndex() const {
  if (animCursor_)
    return animSelected_;
  return cursor_ ? cursor_->selected() : 0;
}

std::size_t FrameImage::firstFrameComposedFor(std::size_t index) const {
  // AnimCursor keeps canvases within its budget on its own; a jump is composed whole.
  return cursor_ ? cursor_->firstFrameComposedFor(index) : index;
}

// Const although it may paint, since the cursor's state lies behind a pointer. For a GIF the
// reference is to the cursor's own picture, which a later frame overwrites: copy it to compare two
// frames.
const RgbaImage& FrameImage::activeFrame() const {
  if (animCursor_)
    return animCursor_->compose(animSelected_);
  return cursor_ ? cursor_->rgba() : emptyPicture();
}

void FrameImage::decodeOnCallingThread() {
  if (cursor_)
    cursor_->allowDecodeAhead(false);
  if (animCursor_)
    animCursor_->allowDecodeAhead(false);
}

void FrameImage::preferRgba() {
  if (cursor_)
    cursor_->preferRgba();
}

void FrameImage::writeActiveFrame(std::uint8_t* out) const {
  // Writes straight to `out` without filling the cursor's RGBA picture.
  if (cursor_) {
    cursor_->writeRgba(out);
    return;
  }
  const RgbaImage& frame = activeFrame();
  // An empty vector may have a null data(), which memcpy must not be given even for 0 bytes; `out`
  // is then left untouched.
  if (!frame.pixels.empty())
    std::memcpy(out, frame.pixels.data(), frame.pixels.size());
}

const IndexedImage* FrameImage::activeFrameIndexed() const {
  return cursor_ ? cursor_->indexed() : nullptr;
}

std::size_t FrameImage::firstUndecodable() const {
  // SIZE_MAX lies beyond any frame index, so `index < firstUndecodable()` holds for every frame of
  // a GIF.
  return animCursor_ ? animCursor_->firstUndecodable() : SIZE_MAX;
}

}  // namespace tindrel
