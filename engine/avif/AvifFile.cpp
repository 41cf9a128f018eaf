#include "engine/avif/AvifFile.h"

#include <avif/avif.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/avif/AvifPixels.h"
#include "engine/io/Limits.h"
#include "tindrel/PlayedDelay.h"

namespace tindrel {
namespace {

// What libavif says went wrong, for a person.
std::string why(const avifDecoder& decoder, avifResult result) {
  std::string text = avifResultToString(result);
  if (decoder.diag.error[0] != '\0')
    text += std::string(" (") + decoder.diag.error + ")";
  return text;
}

// Whole milliseconds, rounded down or up, held at the largest a record takes.
std::uint32_t wholeMs(std::uint64_t durationInTimescales, std::uint64_t timescale, bool up) {
  if (timescale == 0)
    return 0;
  const std::uint64_t parts = durationInTimescales % timescale * 1000;
  const std::uint64_t ms = durationInTimescales / timescale * 1000 + parts / timescale +
                           (up && parts % timescale != 0 ? 1 : 0);
  return ms > 0xffffffffu ? 0xffffffffu : std::uint32_t(ms);
}

// libavif's reads from the held bytes: what the file has of the range asked for.
avifResult readBytes(avifIO* io,
                     std::uint32_t readFlags,
                     std::uint64_t offset,
                     std::size_t size,
                     avifROData* out) {
  const std::vector<std::uint8_t>& bytes = static_cast<const AnimFile*>(io->data)->bytes();
  if (readFlags != 0 || offset > bytes.size())
    return AVIF_RESULT_IO_ERROR;
  out->data = bytes.data() + offset;
  out->size = std::size_t(std::min<std::uint64_t>(size, bytes.size() - offset));
  return AVIF_RESULT_OK;
}

}  // namespace

void AvifFile::DecoderFree::operator()(avifDecoder* decoder) const {
  avifDecoderDestroy(decoder);
}

AvifFile::Decoder AvifFile::openDecoder(int* parsed) const {
  *parsed = AVIF_RESULT_OUT_OF_MEMORY;
  Decoder decoder(avifDecoderCreate());
  if (!decoder)
    return decoder;
  decoder->maxThreads = 1;  // splits decode several files at once, one thread each
  decoder->ignoreExif = AVIF_TRUE;
  decoder->ignoreXMP = AVIF_TRUE;
  // Browsers show files that miss boxes a strict reader wants (pixi, clap rules).
  decoder->strictFlags = AVIF_STRICT_DISABLED;
  // dav1d refuses frames over the canvas limit too (an AV1 frame may claim more than ispe).
  decoder->imageSizeLimit = std::uint32_t(kMaxCanvasPixels);
  // A frame takes at least one byte of the file: more frames than bytes is a bomb.
  decoder->imageCountLimit =
      std::uint32_t(std::min<std::size_t>(bytes_.size() + 1, AVIF_DEFAULT_IMAGE_COUNT_LIMIT));
  avifIO* io = static_cast<avifIO*>(avifAlloc(sizeof(avifIO)));  // the decoder frees it
  if (!io)
    return Decoder();
  *io = avifIO{};
  io->destroy = [](avifIO* self) { avifFree(self); };
  io->read = readBytes;
  io->persistent = AVIF_TRUE;
  io->data = const_cast<AvifFile*>(this);
  // No size hint: libavif would refuse a file whose media box runs past the end, where the
  // frames before the cut are whole.
  avifDecoderSetIO(decoder.get(), io);
  *parsed = avifDecoderParse(decoder.get());
  return decoder;
}

Result AvifFile::parse(std::vector<std::uint8_t> bytes, std::shared_ptr<const AnimFile>& out) {
  out.reset();
  std::shared_ptr<AvifFile> file(new AvifFile());
  file->bytes_ = std::move(bytes);
  int result = AVIF_RESULT_OK;
  Decoder opened = file->openDecoder(&result);
  if (!opened)
    return Result::failure(ErrorKind::TooLarge, "out of memory for an AVIF decoder");
  avifDecoder& decoder = *opened;
  file->streams_.push_back({std::move(opened), 0});
  const avifResult parsed = avifResult(result);
  if (parsed != AVIF_RESULT_OK) {
    const char* error = decoder.diag.error;
    if (std::strstr(error, "imageCountLimit") != nullptr)
      return Result::failure(ErrorKind::TooLarge, "too many frames for the file's size");
    if (std::strstr(error, "too large") != nullptr || std::strstr(error, "limit") != nullptr)
      return Result::failure(ErrorKind::TooLarge, "image too large");
    return Result::failure(ErrorKind::NotAnImage,
                           "AVIF file not readable: " + why(decoder, parsed));
  }
  file->width_ = decoder.image->width;
  file->height_ = decoder.image->height;
  if (file->width_ == 0 || file->height_ == 0)
    return Result::failure(ErrorKind::NotAnImage, "AVIF file with an empty canvas");
  if (std::uint64_t(file->width_) * file->height_ > kMaxCanvasPixels)
    return Result::failure(ErrorKind::TooLarge, "image too large");
  const std::size_t count = decoder.imageCount > 0 ? std::size_t(decoder.imageCount) : 0;
  if (const Result bounded =
          tindrel::checkFramePixels(count, file->width_, file->height_, file->bytes_.size());
      !bounded)
    return bounded;

  // Frames whose data lies past the end of the file are cut off; every other frame is decoded
  // once here, so damaged AV1 data ends the animation before it with a reason, as a cut does.
  // Frames are counted from 0 in the reasons, as the split names them and the other readers
  // count them.
  std::string damage;
  std::size_t whole = 0;
  for (; whole < count; ++whole) {
    avifExtent extent;
    if (avifDecoderNthImageMaxExtent(&decoder, std::uint32_t(whole), &extent) != AVIF_RESULT_OK ||
        extent.offset > file->bytes_.size() || extent.size > file->bytes_.size() - extent.offset) {
      damage = "the file is cut inside frame " + std::to_string(whole);
      break;
    }
  }
  for (std::size_t i = 0; i < whole; ++i) {
    const avifResult decoded = avifDecoderNextImage(&decoder);
    if (decoded != AVIF_RESULT_OK) {
      damage = "frame " + std::to_string(i) + " does not decode: " + why(decoder, decoded);
      whole = i;
      break;
    }
    if (decoder.image->width != file->width_ || decoder.image->height != file->height_) {
      damage = "frame " + std::to_string(i) + " is not the size of the image";
      whole = i;
      break;
    }
    AnimFrameInfo info;
    info.width = file->width_;
    info.height = file->height_;
    setAvifFrameDelay(decoder.imageTiming.durationInTimescales, decoder.timescale, &info);
    file->frames_.push_back(info);
  }
  if (file->frames_.empty())
    return Result::failure(ErrorKind::NotAnImage, "AVIF file with no frame to show" +
                                                      (damage.empty() ? "" : ": " + damage));
  // The browser shows a sequence of one frame as a still image. Debian's libavif reads no edit
  // list, so no repetition count: the browser plays such sequences forever.
  file->animated_ = count > 1;
  if (file->animated_) {
    file->loopCount_ = 0;
  } else {
    file->frames_[0].delayMs = 0;
    file->frames_[0].playedDelayMs.reset();
  }
  file->endsEarly_ = damage;
  out = std::move(file);
  return Result::success();
}

void setAvifFrameDelay(std::uint64_t durationInTimescales,
                       std::uint64_t timescale,
                       AnimFrameInfo* frame) {
  frame->delayMs = wholeMs(durationInTimescales, timescale, false);
  // The exact duration decides: one just above 10 ms plays as itself, whole ms rounded up to 11.
  const std::uint32_t up = wholeMs(durationInTimescales, timescale, true);
  const std::uint32_t played = up <= 10 ? 100 : std::max<std::uint32_t>(frame->delayMs, 11);
  frame->playedDelayMs.reset();
  if (played != playedDelayMs(frame->delayMs))
    frame->playedDelayMs = played;
}

std::optional<bool> AvifFile::animatedByBoxes(std::vector<std::uint8_t> bytes) {
  AvifFile file;
  file.bytes_ = std::move(bytes);
  int parsed = AVIF_RESULT_OK;
  const Decoder decoder = file.openDecoder(&parsed);
  if (!decoder || parsed != AVIF_RESULT_OK)
    return std::nullopt;
  return decoder->imageCount > 1;
}

AvifFile::Stream& AvifFile::streamFor(std::size_t index) const {
  // A decoder's place: the frame it holds, -1 before the first.
  const auto at = [](const Stream& s) { return std::int64_t(s.decoder->imageIndex); };
  const std::int64_t wanted = std::int64_t(index);
  for (Stream& s : streams_) {
    if (at(s) == wanted || at(s) + 1 == wanted)
      return s;
  }
  if (streams_.size() < kMaxStreams) {
    int parsed = AVIF_RESULT_OK;
    Decoder decoder = openDecoder(&parsed);
    if (decoder && parsed == AVIF_RESULT_OK) {
      streams_.push_back({std::move(decoder), 0});
      return streams_.back();
    }
  }
  // The one whose place is the nearest before the frame, else the one used longest ago.
  Stream* best = nullptr;
  for (Stream& s : streams_) {
    const bool before = at(s) < wanted;
    const bool bestBefore = best && at(*best) < wanted;
    if (!best || (before && (!bestBefore || at(s) > at(*best))) ||
        (!before && !bestBefore && s.lastUse < best->lastUse))
      best = &s;
  }
  return *best;
}

void AvifFile::decodeFrame(std::size_t index, RgbaImage& out, std::uint32_t& rowsDecoded) const {
  rowsDecoded = 0;
  {
    const std::lock_guard<std::mutex> held(lock_);
    Stream& stream = streamFor(index);
    stream.lastUse = ++uses_;
    avifDecoder* decoder = stream.decoder.get();
    const std::int64_t place = decoder->imageIndex, wanted = std::int64_t(index);
    avifResult decoded = AVIF_RESULT_OK;
    if (place + 1 == wanted)
      decoded = avifDecoderNextImage(decoder);
    else if (place != wanted)
      decoded = avifDecoderNthImage(decoder, std::uint32_t(index));
    if (decoded == AVIF_RESULT_OK && decoder->image->width == width_ &&
        decoder->image->height == height_ && browserRgba(*decoder->image, out))
      rowsDecoded = height_;
  }
  if (rowsDecoded == 0) {
    out.width = width_;
    out.height = height_;
    out.pixels.assign(std::size_t(width_) * height_ * 4, 0);
  }
}

void AvifFile::blendRow(std::size_t index,
                        std::uint32_t,
                        std::uint8_t* dst,
                        const std::uint8_t* src) const {
  std::memcpy(dst, src, std::size_t(frames_[index].width) * 4);
}

}  // namespace tindrel
