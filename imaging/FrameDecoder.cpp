/*
 * Decodes a single GIF frame by handing giflib a small stream made of the file's header and that
 * frame alone. Before that, an LZW scan counts the pixels the data yields, and decode() asks
 * giflib for no more than this count. RowOrder undoes interlacing in both the row estimate and the
 * decode loop, so the two agree on which stored rows are needed.
 */
#include "imaging/FrameDecoder.h"

#include "imaging/GiflibReader.h"
#include "imaging/LzwExtent.h"

namespace tindrel {
namespace {

// Interlaced frames store rows 0, 8, 16.. then 4, 12.. then 2, 6.. then 1, 3..
class RowOrder {
 public:
  RowOrder(bool interlaced, std::uint32_t height) : interlaced_(interlaced), height_(height) {}

  // Display row of the next stored row.
  std::uint32_t next() {
    if (!interlaced_)
      return y_++;
    // A loop, since short frames have empty passes: with height 3 the rows come as 0, 2, 1 and the
    // pass starting at 4 is skipped. Ask for at most `height` rows, as there is no fifth pass.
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

// Stored rows to read until every display row below `visibleRows` has come.
std::uint32_t storedRowsNeeded(const GifFrameRecord& frame, std::uint32_t visibleRows) {
  if (!frame.interlaced || visibleRows == 0)
    return visibleRows;
  RowOrder order(true, frame.height);
  std::uint32_t seen = 0;
  std::uint32_t stored = 0;
  // Ends only if visibleRows <= frame.height, which callers ensure with std::min. Height 16 with 3
  // visible rows needs 9 stored rows, because row 1 opens the last pass.
  while (seen < visibleRows) {
    if (order.next() < visibleRows)
      ++seen;
    ++stored;
  }
  return stored;
}

}  // namespace

FrameDecoder::FrameDecoder(const GifFile& file)
    : file_(file), soundPixels_(file.frames().size(), kUnknown) {}

std::uint64_t FrameDecoder::soundPixels(std::size_t index, std::uint64_t limit) {
  // Later calls get the cached count whatever their limit, so the first limit for a frame is the
  // one that holds.
  if (soundPixels_[index] == kUnknown) {
    const GifFrameRecord& frame = file_.frames()[index];
    const std::vector<std::uint8_t>& bytes = file_.bytes();
    soundPixels_[index] = std::uint32_t(
        countLzwPixels(bytes.data(), frame.dataEnd, frame.dataOffset, frame.minCodeSize, limit));
  }
  return soundPixels_[index];
}

bool FrameDecoder::yieldsAllPixels(std::size_t index, std::uint32_t visibleRows) {
  const GifFrameRecord& frame = file_.frames()[index];
  const std::uint64_t needed =
      std::uint64_t(storedRowsNeeded(frame, std::min(visibleRows, frame.height))) * frame.width;
  return needed > 0 && soundPixels(index, needed) >= needed;
}

void FrameDecoder::decode(std::size_t index, std::uint32_t visibleRows, RowSink& sink) {
  const GifFrameRecord& frame = file_.frames()[index];
  if (frame.width == 0 || visibleRows == 0)
    return;
  const std::uint32_t storedRows = storedRowsNeeded(frame, std::min(visibleRows, frame.height));
  const std::uint64_t pixels = soundPixels(index, std::uint64_t(storedRows) * frame.width);
  if (pixels == 0)
    return;
  ++decodeCount_;

  // The header, then this frame from its descriptor on. A block cut by the end of the file is
  // handed over with its length made true and a terminator after it, so giflib reads it whole.
  const std::uint8_t* bytes = file_.bytes().data();
  GiflibReader reader(bytes, file_.headerSize());
  if (!frame.dataCut) {
    reader.append(bytes + frame.descriptorOffset, frame.dataEnd - frame.descriptorOffset);
  } else {
    reader.append(bytes + frame.descriptorOffset, frame.lastBlock - frame.descriptorOffset);
    // lastBlock is the offset of the block's length byte: with lastBlock 100 and dataEnd 151, the
    // new length is 50, for bytes 101 to 150.
    reader.appendByte(std::uint8_t(frame.dataEnd - frame.lastBlock - 1));
    reader.append(bytes + frame.lastBlock + 1, frame.dataEnd - frame.lastBlock - 1);
    reader.appendByte(0);
  }
  int error = 0;
  GiflibHandle gif(reader.open(&error));
  GifRecordType type;
  if (!gif || DGifGetRecordType(gif.get(), &type) == GIF_ERROR || type != IMAGE_DESC_RECORD_TYPE ||
      DGifGetImageDesc(gif.get()) == GIF_ERROR) {
    return;
  }

  if (rowBuffer_.size() < frame.width)
    rowBuffer_.resize(frame.width);
  RowOrder order(frame.interlaced, frame.height);
  std::uint64_t left = pixels;
  for (std::uint32_t stored = 0; stored < storedRows && left > 0; ++stored) {
    // Only the last row can be short: width 10 with 25 pixels gives 10, 10 and 5.
    const std::uint32_t count = std::uint32_t(std::min<std::uint64_t>(frame.width, left));
    if (DGifGetLine(gif.get(), rowBuffer_.data(), int(count)) == GIF_ERROR)
      return;
    left -= count;
    const std::uint32_t y = order.next();
    // Rows outside the visible part still have to be read, as LZW data can't be skipped; they are
    // just not passed on.
    if (y < visibleRows)
      sink.row(y, rowBuffer_.data(), count);
  }
}

}  // namespace tindrel
