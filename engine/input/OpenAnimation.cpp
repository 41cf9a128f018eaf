#include "engine/input/OpenAnimation.h"

#include "engine/apng/ApngFile.h"
#include "engine/io/FileBytes.h"
#include "engine/webp/WebpFile.h"

namespace tindrel {

Result openAnimation(std::vector<std::uint8_t> bytes, std::shared_ptr<const AnimFile>& out) {
  out.reset();
  switch (sniffFormat(bytes.data(), bytes.size())) {
    case AnimFormat::Png:
      return ApngFile::parse(std::move(bytes), out);
    case AnimFormat::WebP:
      return WebpFile::parse(std::move(bytes), out);
    case AnimFormat::Gif:
      return Result::failure(ErrorKind::NotAnImage, "a GIF file (read by the GIF decoder)");
    case AnimFormat::Unknown:
      break;
  }
  return Result::failure(ErrorKind::NotAnImage, "not a PNG or WebP file");
}

Result openAnimationFile(const std::string& path, std::shared_ptr<const AnimFile>& out) {
  out.reset();
  std::vector<std::uint8_t> bytes;
  const Result read = readWholeFile(path, bytes);
  if (!read)
    return read;
  return openAnimation(std::move(bytes), out);
}

}  // namespace tindrel
