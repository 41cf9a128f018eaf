#include "engine/apng/ApngFile.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "engine/apng/PngPixels.h"
#include "engine/io/Limits.h"

namespace tindrel {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint32_t kMaxChunkLength = 0x7fffffffu;

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint16_t be16(const std::uint8_t* p) {
  return std::uint16_t(p[0] << 8 | p[1]);
}

bool isType(const std::uint8_t* type, const char* name) {
  return std::memcmp(type, name, 4) == 0;
}

// Bytes outside printable ASCII become '?', so a garbled type can still go into a message.
std::string typeName(const std::uint8_t* type) {
  std::string name(reinterpret_cast<const char*>(type), 4);
  for (char& c : name) {
    if (c < 0x20 || c > 0x7e)
      c = '?';
  }
  return name;
}

// Palette indices stop at 8 bits, and the types with several channels start at 8.
bool validDepth(std::uint8_t colourType, std::uint8_t depth) {
  switch (colourType) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// Browsers time a frame num/den seconds, den 0 meaning hundredths, in whole milliseconds.
std::uint32_t delayMs(std::uint16_t num, std::uint16_t den) {
  if (den == 0)
    den = 100;
  // The division truncates: 1/30 s gives 33 ms. A numerator of 0 gives 0.
  return std::uint32_t(std::uint64_t(num) * 1000 / den);
}

// A frame being read: its control chunk and the data chunks met so far.
struct PendingFrame {
  AnimFrameInfo info;
  std::size_t firstSpan = 0;
  std::size_t dataChunks = 0;
  bool fromIdat = false;  // the default image is this frame's data
};

}  // namespace

Result ApngFile::parse(std::vector<std::uint8_t> bytes,
                       std::shared_ptr<const AnimFile>& out,
                       FrameCheck check) {
  out.reset();
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
    return Result::failure(ErrorKind::NotAnImage, "not a PNG file");
  std::shared_ptr<ApngFile> file(new ApngFile());
  file->bytes_ = std::move(bytes);
  const std::vector<std::uint8_t>& data = file->bytes_;

  bool seenHeader = false;
  bool seenIdat = false;
  bool idatEnded = false;  // a chunk other than IDAT came after the IDATs
  bool ended = false;
  std::optional<std::uint32_t> animFrames;  // from acTL
  std::uint32_t plays = 0;
  // Sequence numbers are not checked: browsers show frames whatever their numbers say.
  std::uint32_t frameControls = 0;
  std::optional<std::size_t> earlyFctl;  // where an fcTL before the acTL starts
  std::uint32_t earlyFctlLength = 0;
  std::size_t stillFirstSpan = 0, stillChunks = 0;
  std::optional<PendingFrame> pending;
  std::string damage;

  const auto commit = [&] {
    file->frames_.push_back(pending->info);
    file->firstSpan_.push_back(pending->firstSpan);
    pending.reset();
  };

  // Takes frame control `body` (`length` bytes); false when the walk ends there.
  const auto takeFctl = [&](const std::uint8_t* body, std::uint32_t length) {
    if (length != 26) {
      damage = "a malformed fcTL chunk";
      return false;
    }
    ++frameControls;
    // A frame control without image data before the next one is skipped, as browsers do.
    if (pending && pending->dataChunks > 0)
      commit();
    pending.reset();
    if (file->frames_.size() >= *animFrames)
      return false;  // more frames than acTL announces: the rest is not shown
    AnimFrameInfo info;
    info.width = be32(body + 4);
    info.height = be32(body + 8);
    info.left = be32(body + 12);
    info.top = be32(body + 16);
    info.delayMs = delayMs(be16(body + 20), be16(body + 22));
    const std::uint8_t disposeOp = body[24];
    const std::uint8_t blendOp = body[25];
    if (info.width == 0 || info.height == 0 ||
        std::uint64_t(info.left) + info.width > file->width_ ||
        std::uint64_t(info.top) + info.height > file->height_ || disposeOp > 2 || blendOp > 1) {
      damage = "a frame outside the canvas or with unknown operations";
      return false;
    }
    const bool first = file->frames_.empty();
    if (first && !seenIdat &&
        (info.left != 0 || info.top != 0 || info.width != file->width_ ||
         info.height != file->height_)) {
      damage = "the first frame does not fill the canvas";
      return false;
    }
    if (!first && !seenIdat) {
      damage = "frames before the image data";
      return false;
    }
    info.dispose = disposeOp == 0   ? AnimDispose::None
                   : disposeOp == 1 ? AnimDispose::Background
                                    : AnimDispose::Previous;
    // Restoring the state before the first frame is restoring the empty canvas.
    if (first && info.dispose == AnimDispose::Previous)
      info.dispose = AnimDispose::Background;
    info.blend = blendOp == 0 ? AnimBlend::Source : AnimBlend::Over;
    pending = PendingFrame{info, file->spans_.size(), 0, first && !seenIdat};
    return true;
  };

  std::size_t pos = 8;
  while (!ended) {
    if (pos + 8 > data.size()) {
      damage = pos == data.size() ? "the file ends before its IEND chunk"
                                  : "the file is cut inside a chunk header";
      break;
    }
    const std::uint32_t length = be32(&data[pos]);
    const std::uint8_t* type = &data[pos + 4];
    if (length > kMaxChunkLength) {
      damage = "a chunk length out of range";
      break;
    }
    if (data.size() - pos < std::size_t(length) + 12) {
      damage = "the file is cut inside its " + typeName(type) + " chunk";
      break;
    }
    const std::uint8_t* body = type + 4;
    const bool crcOk = libdeflate_crc32(0, type, length + 4) == be32(body + length);
    const bool critical = (type[0] & 0x20) == 0;
    const bool animation = isType(type, "acTL") || isType(type, "fcTL") || isType(type, "fdAT");
    const std::size_t next = pos + 12 + length;
    if (!seenHeader && !isType(type, "IHDR"))
      return Result::failure(ErrorKind::NotAnImage, "PNG without an IHDR chunk first");
    if (!crcOk) {
      // As libpng by default: a damaged critical chunk stops decoding, a damaged ancillary one
      // is dropped (a dropped acTL leaves the still image). fcTL and fdAT carry the frames, so
      // their damage stops decoding too.
      if (critical || (animation && !isType(type, "acTL"))) {
        damage = "bad CRC in a " + typeName(type) + " chunk";
        break;
      }
      pos = next;
      continue;
    }
    if (seenIdat && !isType(type, "IDAT"))
      idatEnded = true;

    if (isType(type, "IHDR")) {
      if (seenHeader || length != 13) {
        damage = "a second or malformed IHDR chunk";
        break;
      }
      seenHeader = true;
      file->width_ = be32(body);
      file->height_ = be32(body + 4);
      Header& h = file->header_;
      h.bitDepth = body[8];
      h.colourType = body[9];
      h.interlaced = body[12] == 1;
      if (file->width_ == 0 || file->height_ == 0 || file->width_ > kMaxChunkLength ||
          file->height_ > kMaxChunkLength || !validDepth(h.colourType, h.bitDepth) ||
          body[10] != 0 || body[11] != 0 || body[12] > 1)
        return Result::failure(ErrorKind::NotAnImage, "PNG with an invalid IHDR chunk");
      if (std::uint64_t(file->width_) * file->height_ > kMaxCanvasPixels)
        return Result::failure(ErrorKind::TooLarge, "image too large");
      for (std::size_t i = 0; i < 256; ++i)
        file->palette_[i * 4 + 3] = 255;
    } else if (isType(type, "PLTE")) {
      if (length % 3 != 0 || length == 0 || length > 768 || seenIdat) {
        if (file->header_.colourType == 3) {
          damage = "a malformed PLTE chunk";
          break;
        }
      } else {
        for (std::uint32_t i = 0; i < length / 3; ++i)
          std::memcpy(&file->palette_[i * 4], body + i * 3, 3);
      }
    } else if (isType(type, "tRNS") && !seenIdat) {
      // A tRNS of the wrong size is ignored, as libpng does.
      const std::uint8_t ct = file->header_.colourType;
      if (ct == 3 && length <= 256) {
        for (std::uint32_t i = 0; i < length; ++i)
          file->palette_[i * 4 + 3] = body[i];
      } else if (ct == 0 && length == 2) {
        file->hasTrns_ = true;
        file->trnsKey_[0] = be16(body);
      } else if (ct == 2 && length == 6) {
        file->hasTrns_ = true;
        for (int c = 0; c < 3; ++c)
          file->trnsKey_[std::size_t(c)] = be16(body + 2 * c);
      }
    } else if (isType(type, "acTL")) {
      // Only before the image data, announcing 1 to 2^31 - 1 frames: otherwise a still image
      // (as libpng's APNG reading, which ignores an acTL beyond PNG's 31-bit numbers).
      if (length == 8 && !seenIdat && !animFrames && be32(body) != 0 &&
          be32(body) <= kMaxChunkLength) {
        animFrames = be32(body);
        plays = be32(body + 4);
        // An fcTL before the acTL still describes the image data after it.
        if (earlyFctl && !takeFctl(&data[*earlyFctl], earlyFctlLength))
          break;
      }
    } else if (isType(type, "fcTL")) {
      if (animFrames) {
        if (!takeFctl(body, length))
          break;
      } else if (!seenIdat && !earlyFctl) {
        earlyFctl = std::size_t(body - data.data());  // waits for an acTL
        earlyFctlLength = length;
      }
    } else if (isType(type, "IDAT")) {
      if (idatEnded) {
        damage = "IDAT chunks apart";
        break;
      }
      if (!seenIdat)
        stillFirstSpan = file->spans_.size();
      seenIdat = true;
      file->spans_.push_back({std::size_t(body - data.data()), length});
      ++stillChunks;
      if (pending && pending->fromIdat)
        ++pending->dataChunks;
    } else if (isType(type, "fdAT") && animFrames) {
      if (length < 4) {
        damage = "a malformed fdAT chunk";
        break;
      }
      if (!pending || pending->fromIdat || !seenIdat) {
        damage = "fdAT chunk out of place";
        break;
      }
      file->spans_.push_back({std::size_t(body - data.data()) + 4, length - 4});
      ++pending->dataChunks;
    } else if (isType(type, "IEND")) {
      ended = true;
    } else if (critical) {
      damage = "an unknown critical chunk " + typeName(type);
      break;
    }
    pos = next;
  }

  std::uint32_t rows = 0;
  RgbaImage scratch;
  if (pending && pending->dataChunks > 0) {
    commit();
    // A frame at the damage counts only when its data is whole.
    if (!damage.empty()) {
      file->decodeFrame(file->frames_.size() - 1, scratch, rows);
      if (rows < file->frames_.back().height) {
        file->spans_.resize(file->firstSpan_.back());
        file->frames_.pop_back();
        file->firstSpan_.pop_back();
      }
    }
  }

  if (file->frames_.empty() && (!animFrames || frameControls == 0) && stillChunks > 0) {
    // A still PNG (or an animation with no frame control): the image data is the one frame.
    AnimFrameInfo info;
    info.width = file->width_;
    info.height = file->height_;
    file->frames_.push_back(info);
    file->firstSpan_ = {stillFirstSpan};
    if (!damage.empty()) {
      file->decodeFrame(0, scratch, rows);
      if (rows < info.height)
        file->frames_.clear();
    }
  }
  if (const Result kept = file->keepDecodableFrames(damage, "PNG with no frame to show", check);
      !kept)
    return kept;
  // A browser shows a one-frame APNG as a still image: no delay, no loop.
  if (file->frames_.size() == 1)
    file->frames_[0].delayMs = 0;
  else if (plays != 1)
    file->loopCount_ = plays == 0 ? 0 : plays - 1;
  file->animated_ = file->frames_.size() > 1;
  file->endsEarly_ = damage;
  out = std::move(file);
  return Result::success();
}

// Frame `index`'s zlib stream: in the file's bytes when one chunk holds it, else joined into
// `joined`.
std::pair<const std::uint8_t*, std::size_t> ApngFile::compressedData(
    std::size_t index,
    std::vector<std::uint8_t>& joined) const {
  const std::size_t begin = firstSpan_[index];
  // The last frame's data runs to the last span: nothing after it is recorded.
  const std::size_t end = index + 1 < firstSpan_.size() ? firstSpan_[index + 1] : spans_.size();
  if (end == begin + 1)
    return {bytes_.data() + spans_[begin].offset, spans_[begin].size};
  joined.clear();
  for (std::size_t s = begin; s < end; ++s)
    joined.insert(joined.end(), bytes_.begin() + std::ptrdiff_t(spans_[s].offset),
                  bytes_.begin() + std::ptrdiff_t(spans_[s].offset + spans_[s].size));
  return {joined.data(), joined.size()};
}

PngPixelFormat ApngFile::pixelFormat() const {
  PngPixelFormat format;
  format.bitDepth = header_.bitDepth;
  format.colourType = header_.colourType;
  format.interlaced = header_.interlaced;
  format.palette = palette_.data();
  format.hasTrns = hasTrns_;
  format.trnsKey = trnsKey_;
  return format;
}

void ApngFile::decodeFrame(std::size_t index, RgbaImage& out, std::uint32_t& rowsDecoded) const {
  const AnimFrameInfo& info = frames_[index];
  std::vector<std::uint8_t> joined;
  const auto [compressed, compressedSize] = compressedData(index, joined);
  decodePngPixels(pixelFormat(), compressed, compressedSize, info.width, info.height, out,
                  rowsDecoded);
}

bool ApngFile::decodesWhole(std::size_t index, FrameCheckScratch& scratch) const {
  const AnimFrameInfo& info = frames_[index];
  std::vector<std::uint8_t> joined;
  const auto [compressed, compressedSize] = compressedData(index, joined);
  return pngPixelsWhole(pixelFormat(), compressed, compressedSize, info.width, info.height,
                        scratch.bytes);
}

void ApngFile::blendRow(std::size_t index,
                        std::uint32_t,
                        std::uint8_t* dst,
                        const std::uint8_t* src) const {
  // The row number is unused because this blend is the same on every row.
  blendOverStraight(dst, src, frames_[index].width);
}

}  // namespace tindrel
