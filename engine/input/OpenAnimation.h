#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimFile.h"
#include "tindrel/Result.h"

namespace tindrel {

// Opens an animated or still PNG or WebP, recognised by its first bytes. Fails (NotAnImage) for
// other formats, GIFs included (GifFile reads those), and for a file with no sound frame;
// TooLarge over kMaxCanvasPixels.
Result openAnimation(std::vector<std::uint8_t> bytes, std::shared_ptr<const AnimFile>& out);
Result openAnimationFile(const std::string& path, std::shared_ptr<const AnimFile>& out);

}  // namespace tindrel
