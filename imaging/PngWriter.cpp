// Placeholder until the encoder lands.
#include "imaging/PngWriter.h"

namespace tindrel {

std::vector<std::uint8_t> encodePng(const RgbaImage&) { return {}; }
Result savePng(const RgbaImage&, const std::string&) {
  return Result::failure(ErrorKind::WriteFailed, "encoder not built yet");
}

}  // namespace tindrel
