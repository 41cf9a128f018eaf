/*
 * Turns a frame's LZW data into display rows, first settling how many pixels of it can be decoded.
 * A caller gets the stored row count from storedRowsNeeded(), passes it times the width as the
 * limit to a sound pixel count, and gives the result to readFrameRows(), which picks the in-memory
 * decoder or giflib. The frame's bytes and decoded indices stay in the scratch under the index of
 * their frame, so a count that decoded the frame saves readFrameRows() a second pass.
 */
#include "engine/gif/FrameRows.h"

#include <algorithm>

#include "engine/gif/GiflibReader.h"
#include "engine/gif/LzwDecoder.h"
#include "engine/gif/LzwExtent.h"

namespace tindrel {
namespace {

// Maps stored rows to display rows by walking the four interlace passes. At height 10 the calls to
// next() give 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
class RowOrder {
 public:
  RowOrder(bool interlaced, std::uint32_t height) : interlaced_(interlaced), height_(height) {}

  // Display row of the next stored row.
  std::uint32_t next() {
    if (!interlaced_)
      return y_++;
    // A loop, because a low frame can have empty passes: at height 3, row 0 is followed by row 2
    // of the third pass. More than `height` calls would run past the last pass.
    while (y_ >= height_) {
      ++pass_;
      y_ = kStart[pass_];
    }
    const std::uint32_t y = y_;
    y_ += kStep[pass_];
    return y;
  }

 private:
  static constexpr std::uint32_t kStart[4] = {0, 4, 2, 1};
  static constexpr std::uint32_t kStep[4] = {8, 8, 4, 2};
  bool interlaced_;
  std::uint32_t height_;
  std::uint32_t y_ = 0;
  int pass_ = 0;
};

}  // namespace

// Replays the interlace order and counts until the visible rows have all turned up: at height 10
// with 3 visible rows, row 1 comes sixth, so the answer is 6. `visibleRows` must not exceed the
// frame's height, or the loop would walk past the last pass.
std::uint32_t storedRowsNeeded(const GifFrameRecord& frame, std::uint32_t visibleRows) {
  if (!frame.interlaced || visibleRows == 0)
    return visibleRows;
  RowOrder order(true, frame.height);
  std::uint32_t seen = 0;
  std::uint32_t stored = 0;
  while (seen < visibleRows) {
    if (order.next() < visibleRows)
      ++seen;
    ++stored;
  }
  return stored;
}

namespace {

// Frame `index`'s bytes from its descriptor to the end of its data, into scratch.frame.
bool loadFrame(const GifFrameRecord& frame, std::size_t index, DecodeScratch& scratch) {
  if (scratch.frameIndex == index)
    return true;
  const std::size_t length = frame.dataEnd - frame.descriptorOffset;
  // Cleared before the buffer is overwritten, so a short read or a failed allocation cannot leave
  // the old index on broken bytes.
  scratch.frameIndex = SIZE_MAX;
  scratch.frame.resize(length);
  if (scratch.reader.copy(frame.descriptorOffset, scratch.frame.data(), length) != length)
    return false;
  scratch.frameIndex = index;
  return true;
}

// The loaded frame's LZW data as the decoders take it: scratch.frame starts at the descriptor,
// so offsets in the file less the descriptor's.
struct LzwData {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t firstBlock;
};

// The pointer stays good until another frame is loaded into the scratch. Without a local table
// `firstBlock` is 11: ten descriptor bytes and the code size.
LzwData lzwData(const GifFrameRecord& frame, const DecodeScratch& scratch) {
  const std::uint32_t base = frame.descriptorOffset;
  return {scratch.frame.data(), frame.dataEnd - base, frame.dataOffset - base};
}

// Returns false before any row reaches the sink, so the giflib path can start from the first row
// without repeating one.
bool readRowsFast(const GifFrameRecord& frame,
                  std::size_t index,
                  std::uint32_t visibleRows,
                  std::uint64_t pixels,
                  DecodeScratch& scratch,
                  RowSink& sink) {
  if (pixels > kFastDecodePixels)
    return false;
  if (scratch.indicesFrame != index || scratch.indices.size() < pixels) {
    const LzwData data = lzwData(frame, scratch);
    scratch.indicesFrame = SIZE_MAX;
    if (!decodeLzw(data.bytes, data.size, data.firstBlock, frame.minCodeSize, pixels,
                   scratch.joined, scratch.indices))
      return false;
    scratch.indicesFrame = index;
  }
  RowOrder order(frame.interlaced, frame.height);
  const std::uint8_t* at = scratch.indices.data();
  // Rows outside the visible part still advance `at` and the order. With width 100 and 250 pixels
  // the counts are 100, 100 and 50.
  for (std::uint64_t left = pixels; left > 0;) {
    const std::uint32_t count = std::uint32_t(std::min<std::uint64_t>(frame.width, left));
    const std::uint32_t y = order.next();
    if (y < visibleRows)
      sink.row(y, at, count);
    at += count;
    left -= count;
  }
  return true;
}

// The giflib path: decodes row by row, so a frame of any size costs one row of memory.
void readRowsWithGiflib(const GifFile& file,
                        const GifFrameRecord& frame,
                        std::uint32_t storedRows,
                        std::uint32_t visibleRows,
                        std::uint64_t pixels,
                        DecodeScratch& scratch,
                        RowSink& sink) {
  // The header, then this frame from its descriptor on. A block cut by the end of the file is
  // handed over with its length made true and a terminator after it, so giflib reads it whole.
  const std::uint8_t* bytes = scratch.frame.data();  // from the descriptor on
  const std::uint32_t base = frame.descriptorOffset;
  GiflibReader reader(file.header().data(), file.header().size());
  if (!frame.dataCut) {
    reader.append(bytes, frame.dataEnd - base);
  } else {
    reader.append(bytes, frame.lastBlock - base);
    // The bytes present after the length byte: a block at 5000 in data ending at 5121 gets length
    // 120, whatever it declared. The original length byte is skipped below.
    reader.appendByte(std::uint8_t(frame.dataEnd - frame.lastBlock - 1));
    reader.append(bytes + (frame.lastBlock - base) + 1, frame.dataEnd - frame.lastBlock - 1);
    reader.appendByte(0);
  }
  int error = 0;
  GiflibHandle gif(reader.open(&error));
  GifRecordType type;
  // The frame's bytes start with the image separator, which giflib consumes as the record type, so
  // this call has to come before the descriptor is read.
  if (!gif || DGifGetRecordType(gif.get(), &type) == GIF_ERROR || type != IMAGE_DESC_RECORD_TYPE ||
      DGifGetImageDesc(gif.get()) == GIF_ERROR) {
    return;
  }

  std::vector<std::uint8_t>& rowBuffer = scratch.row;
  if (rowBuffer.size() < frame.width)
    rowBuffer.resize(frame.width);
  RowOrder order(frame.interlaced, frame.height);
  std::uint64_t left = pixels;
  for (std::uint32_t stored = 0; stored < storedRows && left > 0; ++stored) {
    const std::uint32_t count = std::uint32_t(std::min<std::uint64_t>(frame.width, left));
    // Invisible rows are decoded too, since LZW codes depend on those before them. `count` stops
    // at the last sound pixel, short of any bad code.
    if (DGifGetLine(gif.get(), rowBuffer.data(), int(count)) == GIF_ERROR)
      return;
    left -= count;
    const std::uint32_t y = order.next();
    if (y < visibleRows)
      sink.row(y, rowBuffer.data(), count);
  }
}

}  // namespace

std::uint64_t soundPixels(const GifFile& file,
                          std::size_t index,
                          std::uint64_t limit,
                          DecodeScratch& scratch) {
  SoundPixelCounts& counts = file.soundPixelCounts();
  std::uint32_t count = counts.get(index);
  if (count == SoundPixelCounts::kUnknown) {
    const GifFrameRecord frame = file.frame(index);
    // The failure is not stored in the shared counts, so a later call tries the file again.
    if (!loadFrame(frame, index, scratch))
      return 0;
    const LzwData data = lzwData(frame, scratch);
    count = std::uint32_t(
        countLzwPixels(data.bytes, data.size, data.firstBlock, frame.minCodeSize, limit));
    counts.set(index, count);
  }
  return count;
}

std::uint64_t soundPixelsDecoding(const GifFile& file,
                                  std::size_t index,
                                  std::uint64_t limit,
                                  DecodeScratch& scratch) {
  SoundPixelCounts& counts = file.soundPixelCounts();
  // A known count needs no decoding here, and a frame over the limit is counted without keeping
  // its indices.
  if (counts.get(index) != SoundPixelCounts::kUnknown || limit > kFastDecodePixels)
    return soundPixels(file, index, limit, scratch);
  const GifFrameRecord frame = file.frame(index);
  if (!loadFrame(frame, index, scratch))
    return 0;
  const LzwData data = lzwData(frame, scratch);
  // Unmarked while the buffer is rewritten: if decoding throws, the scratch may be used again and
  // must not offer half-written indices.
  scratch.indicesFrame = SIZE_MAX;
  const std::uint64_t count =
      decodeSoundLzw(data.bytes, data.size, data.firstBlock, frame.minCodeSize, limit,
                     scratch.joined, scratch.indices);
  scratch.indicesFrame = index;
  counts.set(index, std::uint32_t(count));
  return count;
}

void readFrameRows(const GifFile& file,
                   std::size_t index,
                   std::uint32_t storedRows,
                   std::uint32_t visibleRows,
                   std::uint64_t pixels,
                   DecodeScratch& scratch,
                   RowSink& sink) {
  const GifFrameRecord frame = file.frame(index);
  // A count taken from the shared counts loads nothing into this scratch, so the bytes may still
  // have to be read here.
  if (!loadFrame(frame, index, scratch))
    return;
  // `pixels` never runs past the stored rows asked for: the caller caps it there.
  if (!readRowsFast(frame, index, visibleRows, pixels, scratch, sink))
    readRowsWithGiflib(file, frame, storedRows, visibleRows, pixels, scratch, sink);
}

}  // namespace tindrel
