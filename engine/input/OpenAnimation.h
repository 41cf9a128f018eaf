#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimFile.h"
#include "tindrel/ImageFile.h"
#include "tindrel/Result.h"

namespace tindrel {

// Opens an animated or still PNG, WebP or AVIF, recognised by its first bytes. Fails (NotAnImage)
// for other formats, GIFs included (GifFile reads those), and for a file with no sound frame;
// TooLarge over kMaxCanvasPixels. `check` says when an APNG's or WebP's frames are decoded to
// find damaged data (an AVIF's always are at open).
Result openAnimation(std::vector<std::uint8_t> bytes,
                     std::shared_ptr<const AnimFile>& out,
                     FrameCheck check = {});
Result openAnimationFile(const std::string& path,
                         std::shared_ptr<const AnimFile>& out,
                         FrameCheck check = {});

// A GIF, PNG, WebP or AVIF by its first bytes, through the reader of its format. Anything else goes
// to the GIF reader, whose errors name what is wrong with a file that is not an image.
Result openImageFile(const std::string& path, ImageFile& out, FrameCheck check = {});
Result openImageBytes(std::vector<std::uint8_t> bytes, ImageFile& out, FrameCheck check = {});

// The format of the file at `path` by its first bytes; Unknown when it cannot be read or is too
// short to tell (the opener that follows says why).
AnimFormat sniffFile(const std::string& path);
// The same, failing (Unreadable, "read error: …") when the first bytes cannot be read: a PNG
// whose start meets a bad sector is not "not a GIF file". A path that cannot be opened is left
// to the opener too.
Result sniffFile(const std::string& path, AnimFormat* format);

}  // namespace tindrel
