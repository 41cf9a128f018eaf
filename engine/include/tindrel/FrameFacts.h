#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tindrel/PixelHash.h"
#include "tindrel/Result.h"

namespace tindrel {

class ScratchFile;

// What a writer learnt of each frame by frame index until frames.json is written: its pixel
// hash and its count of pixels changed from the frame before (rgbaXxh128, changedPixels). Kept
// in blocks of frames; past `residentBlocks` the least recently used block waits in a scratch
// file, so a split of a million frames holds about a megabyte of them, not 40 bytes a frame.
// Frames arrive nearly in order, so a block seldom comes back from the file before the end.
// One thread uses it; reading may load a block, so reads are not const.
class FrameFacts {
 public:
  static constexpr std::size_t kFramesPerBlock = 1024;
  static constexpr std::size_t kResidentBlocks = 32;

  // The scratch file, if one is needed, is made in `folder` ("": the working folder).
  explicit FrameFacts(std::string folder, std::size_t residentBlocks = kResidentBlocks);
  ~FrameFacts();
  FrameFacts(const FrameFacts&) = delete;
  FrameFacts& operator=(const FrameFacts&) = delete;

  // The scratch file is made in this opened folder (it outlives these facts) instead.
  void makeScratchIn(int folder) { scratchFolder_ = folder; }

  void setHash(std::size_t frame, const PixelHash& hash);
  void setChangedPixels(std::size_t frame, std::uint64_t count);
  PixelHash hashOf(std::size_t frame);  // not known when never set
  std::optional<std::uint64_t> changedPixelsOf(std::size_t frame);
  // Success, or why a block could not be set aside or read back: then its frames read as never
  // set, and a record written from them would lack what they held.
  const Result& state() const { return state_; }

 private:
  struct Entry {
    PixelHash hash;
    std::optional<std::uint64_t> changedPixels;
  };
  struct Block {
    std::vector<Entry> entries;
    std::uint64_t lastUse = 0;
    bool dirty = false;
  };

  // The frame's entry; nullptr when it was never set and `make` is false.
  Entry* entryOf(std::size_t frame, bool make);
  Block* load(std::size_t block, bool make);
  void evictOne();
  void fail(Result result);

  std::string folder_;
  std::size_t residentBlocks_;
  std::map<std::size_t, Block> resident_;
  std::map<std::size_t, std::uint64_t> setAside_;  // block -> its offset in the scratch file
  int scratchFolder_ = -1;
  std::unique_ptr<ScratchFile> scratch_;
  std::uint64_t uses_ = 0;
  Result state_ = Result::success();
};

}  // namespace tindrel
