#include "engine/hash/FrameHashMemo.h"

// The implementation inline, for its block loop (XXH3's internals): the sums of a block are
// what its stripes add to the accumulators, whatever they held.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <cstring>

#include "tindrel/IndexedImage.h"

namespace tindrel {
namespace {

constexpr std::size_t kBlockBytes = XXH_STRIPE_LEN * ((XXH_SECRET_DEFAULT_SIZE - XXH_STRIPE_LEN) /
                                                      XXH_SECRET_CONSUME_RATE);  // 1024
constexpr std::size_t kBlockPixels = kBlockBytes / 4;
constexpr std::size_t kStripesPerBlock = kBlockBytes / XXH_STRIPE_LEN;

void expand(const std::uint8_t* indices,
            std::size_t count,
            const std::array<std::uint32_t, 256>& colours,
            std::uint32_t* out) {
  for (std::size_t i = 0; i < count; ++i)
    out[i] = colours[indices[i]];
}

}  // namespace

PixelHash FrameHashMemo::hash(const IndexedImage& image) {
  return hash(image, nullptr);
}

PixelHash FrameHashMemo::hashAndKeep(IndexedImage& image) {
  return hash(image, &image);
}

PixelHash FrameHashMemo::hash(const IndexedImage& image, IndexedImage* keep) {
  const std::size_t pixels = image.indices.size();
  const std::size_t length = pixels * 4;
  // Short inputs take other paths through XXH3, with no blocks to share.
  if (length <= XXH3_MIDSIZE_MAX)
    return pixelHashOf(image);

  std::shared_ptr<const Reference> before;
  std::shared_ptr<Reference> next;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    before = last_;
    // Copies of the pointers are made only here: one held by the memo alone stays so.
    if (spare_ && spare_.use_count() == 1)
      next = std::const_pointer_cast<Reference>(std::move(spare_));
    spare_.reset();
  }
  if (!next)
    next = std::make_shared<Reference>();
  // Each colour as one 32-bit word in memory order, as pixelHashOf() expands them.
  next->colours.fill(0);
  for (std::size_t i = 0; i < image.palette.size() && i < 256; ++i)
    std::memcpy(&next->colours[i], image.palette[i].data(), 4);
  if (!keep)
    next->indices.assign(image.indices.begin(), image.indices.end());
  const bool comparable =
      before && before->indices.size() == pixels && before->colours == next->colours;

  // As XXH3_hashLong_internal_loop: whole blocks, each scrambled in; then the last (partial)
  // block's stripes and the input's last stripe.
  const std::size_t blocks = (length - 1) / kBlockBytes;
  next->sums.resize(blocks);
  XXH_ALIGN(64) xxh_u64 acc[XXH_ACC_NB] = XXH3_INIT_ACC;
  XXH_ALIGN(64) std::uint32_t piece[kBlockPixels];
  const std::uint8_t* indices = image.indices.data();
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::uint8_t* blockIndices = indices + b * kBlockPixels;
    Lanes& sums = next->sums[b];
    if (comparable &&
        std::memcmp(before->indices.data() + b * kBlockPixels, blockIndices, kBlockPixels) == 0) {
      sums = before->sums[b];
    } else {
      expand(blockIndices, kBlockPixels, next->colours, piece);
      std::fill(std::begin(sums.lane), std::end(sums.lane), 0);
      XXH3_accumulate(sums.lane, reinterpret_cast<const xxh_u8*>(piece), XXH3_kSecret,
                      kStripesPerBlock, XXH3_accumulate_512);
    }
    for (std::size_t i = 0; i < XXH_ACC_NB; ++i)
      acc[i] += sums.lane[i];
    XXH3_scrambleAcc(acc, XXH3_kSecret + XXH_SECRET_DEFAULT_SIZE - XXH_STRIPE_LEN);
  }
  // The tail: from the last block's start, or 64 bytes back when less is left.
  const std::size_t tailStart = blocks * kBlockBytes;
  const std::size_t from = std::min(tailStart, length - XXH_STRIPE_LEN);  // a multiple of 4
  expand(indices + from / 4, pixels - from / 4, next->colours, piece);
  const xxh_u8* tail = reinterpret_cast<const xxh_u8*>(piece);
  XXH3_accumulate(acc, tail + (tailStart - from), XXH3_kSecret,
                  ((length - 1) - tailStart) / XXH_STRIPE_LEN, XXH3_accumulate_512);
  XXH3_accumulate_512(
      acc, tail + (length - XXH_STRIPE_LEN - from),
      XXH3_kSecret + XXH_SECRET_DEFAULT_SIZE - XXH_STRIPE_LEN - XXH_SECRET_LASTACC_START);
  PixelHash hash;
  hash.low = XXH3_mergeAccs(acc, XXH3_kSecret + XXH_SECRET_MERGEACCS_START,
                            xxh_u64(length) * XXH_PRIME64_1);
  hash.high = XXH3_mergeAccs(
      acc, XXH3_kSecret + XXH_SECRET_DEFAULT_SIZE - sizeof(acc) - XXH_SECRET_MERGEACCS_START,
      ~(xxh_u64(length) * XXH_PRIME64_2));
  hash.known = true;
  if (keep)
    std::swap(next->indices, keep->indices);  // `image` is not read after this

  std::lock_guard<std::mutex> lock(mutex_);
  spare_ = std::move(last_);
  last_ = std::move(next);
  return hash;
}

}  // namespace tindrel
