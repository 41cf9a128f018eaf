#include "engine/gif/GifFile.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/gif/GifBlocks.h"
#include "engine/gif/GiflibReader.h"
#include "engine/io/Limits.h"

namespace tindrel {
namespace {

constexpr std::size_t kScreenDescriptorEnd = 13;
constexpr std::size_t kImageDescriptorSize = 10;  // 0x2C, four 16-bit fields, flags

std::uint16_t read16(const std::uint8_t* p) {
  return std::uint16_t(p[0] | p[1] << 8);
}

struct PendingControl {
  std::uint8_t disposal = 0;
  std::uint16_t delay = 0;
  std::int16_t transparentIndex = -1;
};

// Fills the record from the raw descriptor; the file holds at least its 10 bytes.
GifFrameRecord describeFrame(const std::vector<std::uint8_t>& bytes,
                             std::size_t at,
                             const PendingControl& control,
                             std::size_t globalEntries) {
  const std::uint8_t* d = bytes.data() + at;
  GifFrameRecord frame;
  frame.descriptorOffset = at;
  frame.left = read16(d + 1);
  frame.top = read16(d + 3);
  frame.width = read16(d + 5);
  frame.height = read16(d + 7);
  const std::uint8_t flags = d[9];
  frame.interlaced = (flags & 0x40) != 0;
  frame.disposal = control.disposal;
  frame.delay = control.delay;
  frame.transparentIndex = control.transparentIndex;

  std::size_t next = at + kImageDescriptorSize;
  if (flags & 0x80) {
    const std::size_t entries = std::size_t(2) << (flags & 7);
    frame.localPalette = true;
    frame.paletteOffset = next;
    next += 3 * entries;
    // A table cut by the end of the file is no table: the frame has no data either.
    frame.paletteEntries = next <= bytes.size() ? std::uint16_t(entries) : 0;
  } else if (globalEntries) {
    frame.paletteEntries = std::uint16_t(globalEntries);
    frame.paletteOffset = kScreenDescriptorEnd;
  }
  frame.dataOffset = frame.dataEnd = std::min(next + 1, bytes.size());
  if (next < bytes.size())
    frame.minCodeSize = bytes[next];
  return frame;
}

// "NETSCAPE2.0", or the older "ANIMEXTS1.0" some encoders wrote; block[0] is the length.
bool isLoopingExtension(const GifByteType* block) {
  return block && block[0] == 11 &&
         (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
          std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
}

// "image too large: 40000 × 40000 pixels, the limit is 100 million".
std::string tooLargeReason(std::uint64_t width, std::uint64_t height) {
  static_assert(kMaxCanvasPixels % 1'000'000 == 0, "the limit is said in millions");
  return "image too large: " + std::to_string(width) + " \u00d7 " + std::to_string(height) +
         " pixels, the limit is " + std::to_string(kMaxCanvasPixels / 1'000'000) + " million";
}

Result notAGif(const std::string& why) {
  return Result::failure(ErrorKind::NotAnImage, why);
}

}  // namespace

Result GifFile::parse(std::vector<std::uint8_t> bytes, std::shared_ptr<const GifFile>& out) {
  out.reset();
  if (bytes.empty())
    return notAGif("empty file");
  std::shared_ptr<GifFile> file(new GifFile());
  file->bytes_ = std::move(bytes);
  const std::vector<std::uint8_t>& data = file->bytes_;

  GiflibReader reader(data.data(), data.size());
  int error = 0;
  GiflibHandle gif(reader.open(&error));
  if (!gif) {
    if (error == D_GIF_ERR_NOT_GIF_FILE || data.size() < 6)
      return notAGif("not a GIF file");
    return notAGif("the GIF header is cut short");
  }
  file->headerSize_ = reader.position();
  const std::size_t globalEntries = gif->SColorMap ? std::size_t(gif->SColorMap->ColorCount) : 0;

  PendingControl control;
  bool more = true;
  bool trailer = false;
  while (more) {
    GifRecordType type;
    // A cut file or an unknown block ends the walk: what came before stays (as browsers do).
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
      break;
    switch (type) {
      case IMAGE_DESC_RECORD_TYPE: {
        const std::size_t at = reader.position() - 1;
        if (at + kImageDescriptorSize > data.size()) {
          more = false;
          break;
        }
        GifFrameRecord frame = describeFrame(data, at, control, globalEntries);
        control = PendingControl();
        // giflib reads the descriptor, local table and code size; it refuses sizes from 12 on.
        const bool described = DGifGetImageDesc(gif.get()) != GIF_ERROR;
        // It keeps a copy of every descriptor; drop them so memory does not grow per frame.
        GifFreeSavedImages(gif.get());
        gif->ImageCount = 0;
        if (frame.dataOffset >= data.size() || (frame.paletteEntries == 0 && frame.localPalette)) {
          frame.dataCut = true;
          file->frames_.push_back(frame);
          more = false;
          break;
        }
        SubBlockWalker blocks(data.data(), data.size(), frame.dataOffset);
        blocks.skipAll();
        frame.dataEnd = blocks.position();
        frame.dataCut = blocks.cut();
        frame.lastBlock = blocks.lastBlock();
        if (!described)
          frame.minCodeSize = 0;
        file->frames_.push_back(frame);
        reader.seek(frame.dataEnd);
        more = !frame.dataCut;
        break;
      }
      case EXTENSION_RECORD_TYPE: {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) {
          more = false;
          break;
        }
        // Of several control extensions before one image the last counts.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) {
          control.disposal = std::uint8_t((block[1] >> 2) & 7);
          control.delay = read16(block + 2);
          control.transparentIndex = (block[1] & 1) ? std::int16_t(block[4]) : std::int16_t(-1);
        }
        const bool looping = code == APPLICATION_EXT_FUNC_CODE && isLoopingExtension(block);
        while (block && more) {
          more = DGifGetExtensionNext(gif.get(), &block) != GIF_ERROR;
          // Its sub-block 1 holds the count: {3, 1, low, high}.
          if (looping && more && block && block[0] == 3 && block[1] == 1)
            file->loopCount_ = read16(block + 2);
        }
        break;
      }
      case TERMINATE_RECORD_TYPE:
        trailer = true;
        more = false;
        break;
      default:
        more = false;
        break;
    }
  }

  // A whole file with a screen but no image shows as one empty frame; a cut one is nothing.
  if (file->frames_.empty()) {
    if (!trailer)
      return notAGif("the file ends before its first frame");
    file->frames_.emplace_back();
  }

  // Broken encoders write too small a screen: like browsers, grow it to hold the first frame.
  std::uint64_t width = gif->SWidth > 0 ? std::uint64_t(gif->SWidth) : 0;
  std::uint64_t height = gif->SHeight > 0 ? std::uint64_t(gif->SHeight) : 0;
  const GifFrameRecord& first = file->frames_.front();
  if (first.width > 0 && first.height > 0) {
    width = std::max<std::uint64_t>(width, std::uint64_t(first.left) + first.width);
    height = std::max<std::uint64_t>(height, std::uint64_t(first.top) + first.height);
  }
  if (width == 0 || height == 0)
    return notAGif("the picture has no pixels (zero width or height)");
  if (width * height > kMaxCanvasPixels)
    return Result::failure(ErrorKind::TooLarge, tooLargeReason(width, height));
  file->width_ = std::uint32_t(width);
  file->height_ = std::uint32_t(height);
  file->canvasPalette_ = CanvasPalette::plan(file->frames_, data.data(), kScreenDescriptorEnd,
                                             globalEntries, file->width_, file->height_);
  out = std::move(file);
  return Result::success();
}

}  // namespace tindrel
