#include "engine/gif/GifFile.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/gif/GifLayout.h"
#include "engine/gif/GiflibReader.h"
#include "engine/io/FileBytes.h"
#include "engine/io/Limits.h"
#include "engine/io/SourceReader.h"

namespace tindrel {
namespace {

constexpr std::size_t kSmallestFrameBytes = kImageDescriptorSize + 2;  // code size, terminator
constexpr std::size_t kMostFramesReserved = std::size_t(4) << 20;

std::uint16_t read16(const std::uint8_t* p) {
  return std::uint16_t(p[0] | p[1] << 8);
}

struct PendingControl {
  std::uint8_t disposal = 0;
  std::uint16_t delay = 0;
  std::int16_t transparentIndex = -1;
};

// Fills the record from the raw descriptor at `at` (its 10 bytes are in `d`).
GifFrameRecord describeFrame(SourceReader& reader,
                             const std::uint8_t* d,
                             std::size_t at,
                             const PendingControl& control,
                             std::size_t globalEntries) {
  const std::size_t size = std::size_t(reader.file().size());
  GifFrameRecord frame;
  frame.descriptorOffset = std::uint32_t(at);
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
    frame.paletteOffset = std::uint32_t(next);
    next += 3 * entries;
    // A table cut by the end of the file is no table: the frame has no data either.
    frame.paletteEntries = next <= size ? std::uint16_t(entries) : 0;
  } else if (globalEntries) {
    frame.paletteEntries = std::uint16_t(globalEntries);
    frame.paletteOffset = kScreenDescriptorEnd;
  }
  frame.dataOffset = frame.dataEnd = std::uint32_t(std::min(next + 1, size));
  std::uint8_t codeSize = 0;
  if (next < size && reader.copy(next, &codeSize, 1) == 1)
    frame.minCodeSize = codeSize;
  return frame;
}

// Where a chain of data sub-blocks from `offset` ends, by the rule SubBlockWalker follows, read
// through the window instead of from held bytes.
struct BlockChain {
  std::size_t end = 0;  // just past the terminator, or the end of a cut file
  std::size_t lastBlock = 0;
  bool cut = false;
};

BlockChain skipSubBlocks(SourceReader& reader, std::size_t offset) {
  const std::size_t size = std::size_t(reader.file().size());
  BlockChain chain;
  chain.end = offset;
  for (;;) {
    std::uint8_t declared = 0;
    if (chain.end >= size || reader.copy(chain.end, &declared, 1) != 1) {
      chain.cut = true;
      return chain;
    }
    if (declared == 0) {
      ++chain.end;
      return chain;
    }
    chain.lastBlock = chain.end;
    const std::size_t present = std::min<std::size_t>(declared, size - chain.end - 1);
    chain.end += 1 + present;
    if (present < declared) {
      chain.cut = true;
      return chain;
    }
  }
}

// Feeds giflib the file from any position on through a reader's window.
class GiflibStream {
 public:
  explicit GiflibStream(SourceReader& reader) : reader_(reader) {}
  GiflibStream(const GiflibStream&) = delete;
  GiflibStream& operator=(const GiflibStream&) = delete;

  GifFileType* open(int* error) { return DGifOpen(this, &GiflibStream::read, error); }
  std::size_t position() const { return position_; }
  void seek(std::size_t position) { position_ = position; }

 private:
  static int read(GifFileType* gif, GifByteType* buffer, int length) {
    auto* self = static_cast<GiflibStream*>(gif->UserData);
    const std::size_t n = self->reader_.copy(self->position_, buffer, std::size_t(length));
    self->position_ += n;
    return int(n);
  }

  SourceReader& reader_;
  std::size_t position_ = 0;
};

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
  return parse(std::make_unique<SourceFile>(std::move(bytes)), out);
}

// What the steps of parse() share.
struct GifFile::Parsing {
  SourceReader& reader;
  GiflibStream& stream;
  GifFileType* gif;
  std::size_t size;
  std::size_t globalEntries;
};

// The records in order: frames (their places, not their pixels), the loop count, and where a cut
// file ends. What came before a cut or an unknown block stays, as browsers keep it.
//
// Two readers kept in step, on purpose: giflib tells the record types, reads the extensions and
// checks each descriptor; but it gives no offsets, and it passes image data only by reading
// every sub-block into its buffer or decoding it. So a frame's descriptor is read here from the
// bytes at giflib's position, its data is skipped here by the block lengths (which also finds where
// a cut file ends and its last block), and giflib is then moved past it (stream.seek).
Result GifFile::walkRecords(Parsing& parsing) {
  // Room for as many frames as the bytes could hold, so the records are never copied while
  // growing: pages of the room no frame uses are never touched and cost no memory.
  frames_.reserve(std::min(parsing.size / kSmallestFrameBytes, kMostFramesReserved));
  PendingControl control;
  bool more = true;
  bool trailer = false;
  bool cut = false;  // a read wanted bytes past the end: more than the trailer is missing
  while (more) {
    GifRecordType type;
    // A cut file or an unknown block ends the walk: what came before stays (as browsers do).
    if (DGifGetRecordType(parsing.gif, &type) == GIF_ERROR)
      break;
    cut = true;  // until the record is read whole
    switch (type) {
      case IMAGE_DESC_RECORD_TYPE: {
        const std::size_t at = parsing.stream.position() - 1;
        std::uint8_t descriptor[kImageDescriptorSize];
        if (at + kImageDescriptorSize > parsing.size ||
            parsing.reader.copy(at, descriptor, kImageDescriptorSize) != kImageDescriptorSize) {
          more = false;
          break;
        }
        GifFrameRecord frame =
            describeFrame(parsing.reader, descriptor, at, control, parsing.globalEntries);
        control = PendingControl();
        // giflib reads the descriptor, local table and code size; it refuses sizes from 9 on.
        const bool described = DGifGetImageDesc(parsing.gif) != GIF_ERROR;
        // It keeps a copy of every descriptor; drop them so memory does not grow per frame.
        GifFreeSavedImages(parsing.gif);
        parsing.gif->ImageCount = 0;
        if (frame.dataOffset >= parsing.size || (frame.paletteEntries == 0 && frame.localPalette)) {
          frame.dataCut = true;
          frames_.emplace_back(frame);
          more = false;
          break;
        }
        const BlockChain blocks = skipSubBlocks(parsing.reader, frame.dataOffset);
        frame.dataEnd = std::uint32_t(blocks.end);
        frame.dataCut = blocks.cut;
        if (frame.dataCut)
          cutLastBlock_ = std::uint32_t(blocks.lastBlock);
        if (!described)
          frame.minCodeSize = 0;
        frames_.emplace_back(frame);
        parsing.stream.seek(frame.dataEnd);
        more = !frame.dataCut;
        cut = frame.dataCut;
        break;
      }
      case EXTENSION_RECORD_TYPE: {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(parsing.gif, &code, &block) == GIF_ERROR) {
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
          more = DGifGetExtensionNext(parsing.gif, &block) != GIF_ERROR;
          // Its sub-block 1 holds the count: {3, 1, low, high}.
          if (looping && more && block && block[0] == 3 && block[1] == 1)
            loopCount_ = read16(block + 2);
        }
        cut = !more;
        break;
      }
      case TERMINATE_RECORD_TYPE:
        trailer = true;
        cut = false;
        more = false;
        break;
      default:
        cut = false;  // an unknown block, not a cut
        more = false;
        break;
    }
  }

  // A whole file with a screen but no image shows as one empty frame; a cut one is nothing.
  if (frames_.empty()) {
    if (!trailer)
      return notAGif("the file ends before its first frame");
    frames_.emplace_back();
  }

  if (cut) {
    const bool frameCut = frame(frames_.size() - 1).dataCut;
    endsEarly_ =
        EarlyEnd{parsing.size, frameCut ? frames_.size() - 1 : frames_.size(), frameCut, {}};
  }
  return Result::success();
}

// Broken encoders write too small a screen: like browsers, grow it to hold the first frame.
Result GifFile::sizeCanvas(const Parsing& parsing) {
  std::uint64_t width = parsing.gif->SWidth > 0 ? std::uint64_t(parsing.gif->SWidth) : 0;
  std::uint64_t height = parsing.gif->SHeight > 0 ? std::uint64_t(parsing.gif->SHeight) : 0;
  const GifFrameRecord first = frame(0);
  if (first.width > 0 && first.height > 0) {
    width = std::max<std::uint64_t>(width, std::uint64_t(first.left) + first.width);
    height = std::max<std::uint64_t>(height, std::uint64_t(first.top) + first.height);
  }
  if (width == 0 || height == 0)
    return notAGif("the picture has no pixels (zero width or height)");
  if (width * height > kMaxCanvasPixels)
    return Result::failure(ErrorKind::TooLarge, tooLargeReason(width, height));
  width_ = std::uint32_t(width);
  height_ = std::uint32_t(height);
  return Result::success();
}

// Whether one palette tells every composed frame (see CanvasPalette).
void GifFile::planCanvasPalette(Parsing& parsing) {
  const std::uint8_t* global =
      parsing.globalEntries ? header_.data() + kScreenDescriptorEnd : nullptr;
  PaletteBytes local;
  canvasPalette_ = CanvasPalette::plan(
      frames_.size(), [this](std::size_t index) { return frame(index); }, global,
      parsing.globalEntries,
      [&](const GifFrameRecord& frame) -> const std::uint8_t* {
        const std::size_t length = 3 * std::size_t(frame.paletteEntries);
        return parsing.reader.copy(frame.paletteOffset, local.data(), length) == length
                   ? local.data()
                   : nullptr;
      },
      width_, height_);
}

Result GifFile::parse(std::unique_ptr<SourceFile> source, std::shared_ptr<const GifFile>& out) {
  out.reset();
  const std::uint64_t fileSize = source->size();
  if (fileSize == 0)
    return notAGif("empty file");
  // Frame records keep 32-bit offsets.
  if (fileSize > UINT32_MAX)
    return Result::failure(ErrorKind::TooLarge, "file too large");
  const std::size_t size = std::size_t(fileSize);
  std::shared_ptr<GifFile> file(new GifFile());
  file->source_ = std::move(source);
  const SourceFile& data = *file->source_;
  SourceReader reader(data);

  GiflibStream stream(reader);
  int error = 0;
  GiflibHandle gif(stream.open(&error));
  if (!gif) {
    if (data.failed())
      return data.failure();
    if (error == D_GIF_ERR_NOT_GIF_FILE || size < 6)
      return notAGif("not a GIF file");
    return notAGif("the GIF header is cut short");
  }
  file->header_.resize(stream.position());
  if (reader.copy(0, file->header_.data(), file->header_.size()) != file->header_.size())
    return data.failure();
  const std::size_t globalEntries = gif->SColorMap ? std::size_t(gif->SColorMap->ColorCount) : 0;

  Parsing parsing{reader, stream, gif.get(), size, globalEntries};
  if (const Result walked = file->walkRecords(parsing); !walked)
    return walked;
  if (const Result sized = file->sizeCanvas(parsing); !sized)
    return sized;
  if (const Result bounded =
          checkFramePixels(file->frames_.size(), file->width_, file->height_, size);
      !bounded)
    return bounded;
  file->planCanvasPalette(parsing);
  // Anything read wrong (the file cut or unreadable meanwhile) makes the whole parse untrue.
  if (data.failed())
    return data.failure();
  file->soundPixels_ = std::make_unique<SoundPixelCounts>(file->frames_.size());
  out = std::move(file);
  return Result::success();
}

const std::uint8_t* GifFile::palette(const GifFrameRecord& frame, PaletteBytes& buffer) const {
  if (frame.paletteEntries == 0)
    return nullptr;
  if (!frame.localPalette)
    return header_.data() + kScreenDescriptorEnd;
  return source_->read(frame.paletteOffset, buffer.data(), 3 * std::size_t(frame.paletteEntries))
             ? buffer.data()
             : nullptr;
}

Result GifFile::open(const std::string& path, std::shared_ptr<const GifFile>& out) {
  out.reset();
  std::unique_ptr<SourceFile> source;
  const Result opened = SourceFile::open(path, kMaxFileBytes, "GIF", source);
  if (!opened) {
    // The same words as a parse of the whole file would give.
    return opened.kind() == ErrorKind::NotAnImage
               ? Result::failure(ErrorKind::NotAnImage, "not a GIF file")
               : opened;
  }
  return parse(std::move(source), out);
}

}  // namespace tindrel
