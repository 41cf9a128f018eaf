#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/anim/AnimFile.h"
#include "tindrel/RgbaImage.h"

namespace tindrel {

// Decodes the frames after the one asked for on threads of their own while the caller composes,
// so that a walk in order is not held up by inflating or decoding (the frames of an APNG or a
// WebP decode independently; an AVIF's one after another, on one thread). Only decoded pixels
// are handed over: composition stays on the caller's thread, in order. One caller thread.
class AnimDecodeAhead {
 public:
  // Frames decoded ahead, waiting or being decoded, take at most this much memory.
  static constexpr std::uint64_t kMaxAheadBytes = std::uint64_t(32) << 20;

  explicit AnimDecodeAhead(const AnimFile& file);
  ~AnimDecodeAhead();  // waits for the frames being decoded
  AnimDecodeAhead(const AnimDecodeAhead&) = delete;
  AnimDecodeAhead& operator=(const AnimDecodeAhead&) = delete;

  // False when the frames are too large to decode any ahead: then decode() is decodeFrame.
  bool useful() const { return depth_ > 0; }
  // What file.decodeFrame(index, out, rows) gives, taken from the threads when it was decoded
  // ahead; a step to the next frame then asks for the ones after it.
  void decode(std::size_t index, RgbaImage& out, std::uint32_t& rows);

 private:
  struct Slot {
    std::size_t index = 0;
    enum class State { Waiting, Decoding, Done } state = State::Waiting;
    bool abandoned = false;  // not wanted any more: dropped once decoded
    bool failed = false;     // decoding threw (out of memory): the caller decodes it again
    RgbaImage pixels;
    std::uint32_t rows = 0;
  };

  void run();
  void askFrom(std::size_t index);
  void dropUnwanted();
  void keepSpare(RgbaImage&& picture);

  const AnimFile& file_;
  std::size_t depth_ = 0;  // frames asked for ahead at most
  std::size_t threadCount_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> threads_;
  std::list<Slot> slots_;          // in the order asked for; a list, so slots stay put
  std::vector<RgbaImage> spares_;  // pictures handed back, for the next frames' pixels
  std::size_t asked_ = 0;          // frames asked for so far end before this one
  std::size_t last_ = SIZE_MAX;    // the frame decode() gave last
  bool stopping_ = false;
};

}  // namespace tindrel
