/*
 * Keeps a pixel hash and a changed-pixel count per frame, in blocks of which a limited number stay
 * in memory. Setters and getters all go through entryOf(), which has load() find the block, read
 * it back from the scratch file or create it. When memory is full, evictOne() first moves out the
 * least recently used block. File errors don't reach the caller directly: the first one is kept in
 * state_.
 */
#include "tindrel/FrameFacts.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "engine/io/ScratchFile.h"

namespace tindrel {

FrameFacts::FrameFacts(std::string folder, std::size_t residentBlocks)
    : folder_(std::move(folder)), residentBlocks_(std::max<std::size_t>(1, residentBlocks)) {}

FrameFacts::~FrameFacts() = default;

void FrameFacts::setHash(std::size_t frame, const PixelHash& hash) {
  if (Entry* entry = entryOf(frame, true))
    entry->hash = hash;
}

void FrameFacts::setChangedPixels(std::size_t frame, std::uint64_t count) {
  if (Entry* entry = entryOf(frame, true))
    entry->changedPixels = count;
}

PixelHash FrameFacts::hashOf(std::size_t frame) {
  const Entry* entry = entryOf(frame, false);
  // An unrecorded frame gives a default hash, and asking does not create its block.
  return entry ? entry->hash : PixelHash{};
}

std::optional<std::uint64_t> FrameFacts::changedPixelsOf(std::size_t frame) {
  const Entry* entry = entryOf(frame, false);
  return entry ? entry->changedPixels : std::nullopt;
}

// With 1000 frames per block, frame 2345 would be entry 345 of block 2. The pointer is good only
// until another block is loaded, which may evict this one.
FrameFacts::Entry* FrameFacts::entryOf(std::size_t frame, bool make) {
  Block* block = load(frame / kFramesPerBlock, make);
  if (!block)
    return nullptr;
  block->lastUse = ++uses_;
  block->dirty = block->dirty || make;
  return &block->entries[frame % kFramesPerBlock];
}

FrameFacts::Block* FrameFacts::load(std::size_t block, bool make) {
  if (const auto found = resident_.find(block); found != resident_.end())
    return &found->second;
  const auto aside = setAside_.find(block);
  if (aside == setAside_.end() && !make)
    return nullptr;
  // Evict before inserting: the new block has no use stamp yet and could be picked as the oldest
  // itself.
  if (resident_.size() >= residentBlocks_)
    evictOne();
  Block& loaded = resident_[block];
  loaded.entries.resize(kFramesPerBlock);
  if (aside != setAside_.end()) {
    static_assert(std::is_trivially_copyable_v<Entry>, "entries go to the file as bytes");
    const Result read =
        scratch_->read(aside->second, reinterpret_cast<std::uint8_t*>(loaded.entries.data()),
                       kFramesPerBlock * sizeof(Entry));
    if (!read) {
      fail(read);
      // A failed read may leave partial bytes, so the block falls back to entries with nothing
      // recorded.
      loaded.entries.assign(kFramesPerBlock, Entry{});
    }
  }
  return &loaded;
}

// The block used longest ago goes to the file (a linear search: a few dozen blocks, once per
// thousand frames).
void FrameFacts::evictOne() {
  const auto oldest = std::min_element(
      resident_.begin(), resident_.end(),
      [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
  Block& block = oldest->second;
  // A clean block came from the file, since load() creates missing ones only for writing, so it
  // can be dropped without a write.
  if (block.dirty) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.entries.data());
    const std::size_t size = kFramesPerBlock * sizeof(Entry);
    if (!scratch_) {
      scratch_ = std::make_unique<ScratchFile>(folder_);
      if (scratchFolder_ >= 0)
        scratch_->makeIn(scratchFolder_);
    }
    Result written = Result::success();
    // A block keeps its place in the file for good: all have the same size, so rewriting one
    // doesn't make the file grow.
    if (const auto aside = setAside_.find(oldest->first); aside != setAside_.end()) {
      written = scratch_->overwrite(aside->second, bytes, size);
    } else {
      std::uint64_t offset = 0;
      written = scratch_->append(bytes, size, &offset);
      if (written)
        setAside_[oldest->first] = offset;
    }
    if (!written)
      fail(written);
  }
  // Dropped even when the write failed, which keeps memory bounded at the price of that block's
  // latest facts.
  resident_.erase(oldest);
}

void FrameFacts::fail(Result result) {
  if (state_)
    state_ = std::move(result);
}

}  // namespace tindrel
