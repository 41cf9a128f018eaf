#include "engine/webp/WebpFile.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/io/Limits.h"

namespace tindrel {
namespace {

struct DemuxFree {
  void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};

}  // namespace

Result WebpFile::parse(std::vector<std::uint8_t> bytes,
                       std::shared_ptr<const AnimFile>& out,
                       FrameCheck check) {
  out.reset();
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WEBP", 4) != 0)
    return Result::failure(ErrorKind::NotAnImage, "not a WebP file");
  std::shared_ptr<WebpFile> file(new WebpFile());
  file->bytes_ = std::move(bytes);
  const WebPData data{file->bytes_.data(), file->bytes_.size()};
  // The partial demuxer takes a cut file as far as it goes; a whole one reaches DONE.
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  const std::unique_ptr<WebPDemuxer, DemuxFree> demux(WebPDemuxPartial(&data, &state));
  if (!demux || state < WEBP_DEMUX_PARSED_HEADER)
    return Result::failure(ErrorKind::NotAnImage, "WebP file with a damaged or cut header");
  file->width_ = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  file->height_ = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
  if (file->width_ == 0 || file->height_ == 0)
    return Result::failure(ErrorKind::NotAnImage, "WebP file with an empty canvas");
  if (std::uint64_t(file->width_) * file->height_ > kMaxCanvasPixels)
    return Result::failure(ErrorKind::TooLarge, "image too large");
  const std::uint32_t flags = WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
  const bool animated = (flags & ANIMATION_FLAG) != 0;
  file->animated_ = animated;

  WebPIterator iter;
  if (WebPDemuxGetFrame(demux.get(), 1, &iter)) {
    do {
      if (!iter.complete || iter.x_offset < 0 || iter.y_offset < 0 || iter.width <= 0 ||
          iter.height <= 0 ||
          std::uint64_t(iter.x_offset) + std::uint64_t(iter.width) > file->width_ ||
          std::uint64_t(iter.y_offset) + std::uint64_t(iter.height) > file->height_)
        break;
      AnimFrameInfo info;
      info.left = std::uint32_t(iter.x_offset);
      info.top = std::uint32_t(iter.y_offset);
      info.width = std::uint32_t(iter.width);
      info.height = std::uint32_t(iter.height);
      info.delayMs = animated ? std::uint32_t(iter.duration) : 0;
      info.dispose = iter.dispose_method == WEBP_MUX_DISPOSE_BACKGROUND ? AnimDispose::Background
                                                                        : AnimDispose::None;
      info.blend = iter.blend_method == WEBP_MUX_BLEND ? AnimBlend::Over : AnimBlend::Source;
      // As Chromium decides whether a frame needs the canvas before it.
      bool dependent = false;
      if (!file->frames_.empty()) {
        const bool full = info.left == 0 && info.top == 0 && info.width == file->width_ &&
                          info.height == file->height_;
        const AnimFrameInfo& prev = file->frames_.back();
        const bool prevFull = prev.left == 0 && prev.top == 0 && prev.width == file->width_ &&
                              prev.height == file->height_;
        if (!(full && (!iter.has_alpha || info.blend == AnimBlend::Source)))
          dependent = prev.dispose == AnimDispose::None || !(prevFull || !file->dependent_.back());
      }
      file->dependent_.push_back(dependent);
      // Lossy frames without ALPH decode opaque already; only a lossless one can need it.
      const bool lossless =
          iter.fragment.size >= 4 && std::memcmp(iter.fragment.bytes, "VP8L", 4) == 0;
      file->opaque_.push_back(lossless && !iter.has_alpha);
      file->frames_.push_back(info);
      file->frameData_.push_back(
          {std::size_t(iter.fragment.bytes - file->bytes_.data()), iter.fragment.size});
    } while (WebPDemuxNextFrame(&iter));
    WebPDemuxReleaseIterator(&iter);
  }
  std::string damage;
  if (state != WEBP_DEMUX_DONE ||
      file->frames_.size() != WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT))
    damage = "the file ends inside a frame";
  if (const Result kept = file->keepDecodableFrames(damage, "WebP file with no whole frame", check);
      !kept)
    return kept;
  file->endsEarly_ = damage;
  if (animated) {
    const std::uint32_t loops = WebPDemuxGetI(demux.get(), WEBP_FF_LOOP_COUNT);
    if (loops != 1)
      file->loopCount_ = loops == 0 ? 0 : loops - 1;
  }
  out = std::move(file);
  return Result::success();
}

void WebpFile::decodeFrame(std::size_t index, RgbaImage& out, std::uint32_t& rowsDecoded) const {
  const AnimFrameInfo& info = frames_[index];
  out.width = info.width;
  out.height = info.height;
  // Rows past rowsDecoded are not read: a picture reused from the frame before is not cleared.
  out.pixels.resize(std::size_t(info.width) * info.height * 4);
  const Span& span = frameData_[index];
  const std::uint8_t* decoded =
      WebPDecodeRGBAInto(bytes_.data() + span.offset, span.size, out.pixels.data(),
                         out.pixels.size(), int(out.stride()));
  rowsDecoded = decoded ? info.height : 0;
  // A lossless frame without its alpha bit still decodes colour-index entries past the palette
  // as transparent black; the browser takes the frame for opaque and shows them opaque black.
  if (decoded && opaque_[index]) {
    for (std::size_t i = 3; i < out.pixels.size(); i += 4)
      out.pixels[i] = 255;
  }
}

namespace {

// libwebp's and Chromium's non-premultiplied blend, approximations included.
void blendPixels(std::uint8_t* dst, const std::uint8_t* src, std::size_t count);

// Lossy frames with alpha are mostly runs of opaque or transparent pixels: eight at a time
// are copied or passed over whole, and only the rest blended.
void blendBlocks(std::uint8_t* dst, const std::uint8_t* src, std::size_t count) {
  constexpr std::size_t kBlock = 8;
  std::size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    const std::uint8_t* block = src + i * 4;
    unsigned all = 255, any = 0;
    for (std::size_t k = 0; k < kBlock; ++k) {
      all &= block[k * 4 + 3];
      any |= block[k * 4 + 3];
    }
    if (all == 255)
      std::memcpy(dst + i * 4, block, kBlock * 4);
    else if (any != 0)
      blendPixels(dst + i * 4, block, kBlock);
  }
  blendPixels(dst + i * 4, src + i * 4, count - i);
}

// libwebp's and Chromium's non-premultiplied blend, approximations included.
void blendPixels(std::uint8_t* dst, const std::uint8_t* src, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, dst += 4, src += 4) {
    const unsigned srcA = src[3];
    if (srcA == 255) {
      std::memcpy(dst, src, 4);
      continue;
    }
    if (srcA == 0)
      continue;
    // Source alpha 128 over an opaque pixel gives dstFactorA 127, blendA 255 and scale 65793;
    // colour 200 over 100 then becomes 150. blendA is at least 1 because clear source pixels were
    // skipped above, so the division is defined, and the products below stay under 255 << 24,
    // within 32 bits.
    const unsigned dstFactorA = (dst[3] * (256 - srcA)) >> 8;
    const unsigned blendA = srcA + dstFactorA;
    const std::uint32_t scale = (1u << 24) / blendA;
    for (int c = 0; c < 3; ++c)
      dst[c] = std::uint8_t(((src[c] * srcA + dst[c] * dstFactorA) * scale) >> 24);
    dst[3] = std::uint8_t(blendA);
  }
}

}  // namespace

void WebpFile::blendRow(std::size_t index,
                        std::uint32_t y,
                        std::uint8_t* dst,
                        const std::uint8_t* src) const {
  const AnimFrameInfo& f = frames_[index];
  const std::size_t width = f.width;
  if (!dependent_[index]) {
    std::memcpy(dst, src, width * 4);
    return;
  }
  // Inside the previous frame's rectangle, cleared by its disposal, Chromium copies the pixels;
  // it blends only the rest.
  const AnimFrameInfo& prev = frames_[index - 1];
  const std::uint32_t canvasY = f.top + y;
  std::size_t from = 0, to = 0;  // the copied run, in frame columns
  if (prev.dispose == AnimDispose::Background && canvasY >= prev.top &&
      canvasY - prev.top < prev.height) {
    const std::uint64_t left = std::max<std::uint64_t>(f.left, prev.left);
    const std::uint64_t right = std::min<std::uint64_t>(std::uint64_t(f.left) + f.width,
                                                        std::uint64_t(prev.left) + prev.width);
    if (left < right) {
      from = std::size_t(left - f.left);
      to = std::size_t(right - f.left);
    }
  }
  blendBlocks(dst, src, from);
  std::memcpy(dst + from * 4, src + from * 4, (to - from) * 4);
  blendBlocks(dst + to * 4, src + to * 4, width - to);
}

}  // namespace tindrel
