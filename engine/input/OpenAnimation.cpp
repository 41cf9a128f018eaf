/*
 * Picks a reader by an image's first bytes, for content in memory or at a path. The path route
 * sniffs the file, then openAnimationFile loads it whole and openAnimation sniffs the loaded bytes
 * again, so the parser follows from what was really read. What is not PNG, WebP or AVIF falls to
 * the GIF reader. isStillImage goes from cheap to costly: header chunks, AVIF boxes, then a full
 * open.
 */
#include "engine/input/OpenAnimation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <system_error>

#include "engine/apng/ApngFile.h"
#include "engine/avif/AvifFile.h"
#include "engine/gif/GifFile.h"
#include "engine/input/StillHeader.h"
#include "engine/io/FileBytes.h"
#include "engine/io/FileDescriptor.h"
#include "engine/io/SourceFile.h"
#include "engine/io/SystemCalls.h"
#include "engine/webp/WebpFile.h"

namespace tindrel {

Result openAnimation(std::vector<std::uint8_t> bytes,
                     std::shared_ptr<const AnimFile>& out,
                     FrameCheck check) {
  out.reset();
  // The sniff must come before the cases, which move `bytes` away.
  switch (sniffFormat(bytes.data(), bytes.size())) {
    case AnimFormat::Png:
      return ApngFile::parse(std::move(bytes), out, check);
    case AnimFormat::WebP:
      return WebpFile::parse(std::move(bytes), out, check);
    case AnimFormat::Avif:
      return AvifFile::parse(std::move(bytes), out);
    case AnimFormat::Gif:
      return Result::failure(ErrorKind::NotAnImage, "a GIF file (read by the GIF decoder)");
    case AnimFormat::Unknown:
      break;
  }
  return Result::failure(ErrorKind::NotAnImage, "not a PNG, WebP or AVIF file");
}

Result openAnimationFile(const std::string& path,
                         std::shared_ptr<const AnimFile>& out,
                         FrameCheck check) {
  out.reset();
  std::vector<std::uint8_t> bytes;
  const Result read = readWholeFile(path, bytes);
  if (!read)
    return read;
  return openAnimation(std::move(bytes), out, check);
}

namespace {

// AVIF counts too, despite the name: true means the file goes to openAnimation, not to GifFile.
bool isPngOrWebp(AnimFormat format) {
  return format == AnimFormat::Png || format == AnimFormat::WebP || format == AnimFormat::Avif;
}

}  // namespace

Result openImageFile(const std::string& path, ImageFile& out, FrameCheck check) {
  out = ImageFile();
  AnimFormat format = AnimFormat::Unknown;
  // Just a read error stops here. A missing path or a folder sniffs as success with Unknown, so
  // GifFile::open below gets to name the reason.
  if (const Result sniffed = sniffFile(path, &format); !sniffed)
    return sniffed;
  if (isPngOrWebp(format)) {
    std::shared_ptr<const AnimFile> anim;
    const Result opened = openAnimationFile(path, anim, check);
    // Set on failure as well, so callers must go by the returned Result; after a failed read
    // `anim` is null.
    out = anim;
    return opened;
  }
  std::shared_ptr<const GifFile> gif;
  const Result opened = GifFile::open(path, gif);
  out = gif;
  return opened;
}

Result openImageBytes(std::vector<std::uint8_t> bytes, ImageFile& out, FrameCheck check) {
  out = ImageFile();
  if (isPngOrWebp(sniffFormat(bytes.data(), bytes.size()))) {
    std::shared_ptr<const AnimFile> anim;
    const Result opened = openAnimation(std::move(bytes), anim, check);
    out = anim;
    return opened;
  }
  std::shared_ptr<const GifFile> gif;
  const Result opened = GifFile::parse(std::move(bytes), gif);
  out = gif;
  return opened;
}

std::size_t ImageFile::frameCount() const {
  if (anim_)
    return anim_->frameCount();
  return gif_ ? gif_->frameCount() : 0;
}

// A PNG, WebP or AVIF is read whole into memory when opened, so a later change on disk cannot
// reach its frames; that and an empty ImageFile report success.
Result ImageFile::sourceState() const {
  return gif_ ? gif_->source().checkUnchanged() : Result::success();
}

const char* formatOfFirstBytes(const std::uint8_t* bytes, std::size_t size) {
  return formatKey(sniffFormat(bytes, size));
}

std::uint64_t maxSourceBytes() {
  return kMaxFileBytes;
}

bool isPngWebpOrAvifFile(const std::string& path) {
  return isPngOrWebp(sniffFile(path));
}

bool isStillImage(const std::string& path) {
  const AnimFormat format = sniffFile(path);
  if (!isPngOrWebp(format))
    return false;
  // A folder walk meets mostly still pictures (earlier splits): their first chunks settle it.
  if (const std::optional<bool> still = stillByHeader(path))
    return *still;
  // An AVIF's boxes say how many frames it has, without decoding one.
  if (format == AnimFormat::Avif) {
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(path, bytes))
      return false;
    // Just a definite yes settles it. One frame, or no answer, goes on to the full open, so an
    // AVIF is called still only after it has opened.
    const std::optional<bool> animated = AvifFile::animatedByBoxes(std::move(bytes));
    if (animated && *animated)
      return false;
  }
  std::shared_ptr<const AnimFile> anim;
  return openAnimationFile(path, anim) && anim && !anim->animated();
}

AnimFormat sniffFile(const std::string& path) {
  AnimFormat format = AnimFormat::Unknown;
  (void)sniffFile(path, &format);
  return format;
}

Result sniffFile(const std::string& path, AnimFormat* format) {
  *format = AnimFormat::Unknown;
  // Look before opening: opening a pipe would wait for a writer.
  struct stat info;
  // stat follows links, so a link to a regular file passes; a folder, a pipe or a missing path
  // leaves *format Unknown and is no error here.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return Result::success();
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!file.valid())
    return Result::success();
  // Only the bytes it needs: a buffered read of more would meet damage far from the start.
  std::uint8_t head[kSniffBytes] = {};
  const std::size_t got = moveAll(sizeof head, [&](std::size_t done) {
    return ::pread(file.get(), head + done, sizeof head - done, off_t(done));
  });
  // A short count alone is no failure: a 5-byte file ends with errno 0 and is sniffed on those 5
  // bytes. A nonzero errno marks a real read error.
  if (got < sizeof head && errno != 0)
    return Result::failure(ErrorKind::Unreadable,
                           "read error: " + std::generic_category().message(errno));
  *format = sniffFormat(head, got);
  return Result::success();
}

}  // namespace tindrel
