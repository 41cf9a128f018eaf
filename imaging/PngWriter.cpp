// Placeholder until the encoder lands.
#include "imaging/PngWriter.h"

namespace tindrel {

std::vector<std::uint8_t> encodePng(const RgbaImage&) { return {}; }
std::vector<std::uint8_t> encodePng(const IndexedImage&) { return {}; }
// The failure comes back before anything is written, so a file already at the path is untouched.
Result savePng(const IndexedImage&, const std::string&) {
  return Result::failure(ErrorKind::WriteFailed, "encoder not built yet");
}
Result savePng(const RgbaImage&, const std::string&) {
  return Result::failure(ErrorKind::WriteFailed, "encoder not built yet");
}

}  // namespace tindrel
