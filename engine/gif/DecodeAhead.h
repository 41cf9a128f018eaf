#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/gif/FrameRows.h"
#include "engine/gif/GifFile.h"

namespace tindrel {

// Decodes one frame on a thread of its own while the caller's thread decodes and paints
// another, so that a walk through consecutive frames decodes two at once. The decoded rows are
// kept until the caller takes them; only the file (immutable but for its
// thread-safe scan counts) is shared.
class DecodeAhead {
 public:
  // Frames whose visible rows would take more than this are left to the caller.
  static constexpr std::uint64_t kMaxBufferBytes = std::uint64_t(32) << 20;

  explicit DecodeAhead(const GifFile& file) : file_(file), scratch_(file) {}
  ~DecodeAhead();  // waits for the frame being decoded
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;

  // Starts decoding the frame's first `visibleRows` rows; false (and nothing started) while
  // another frame is being decoded or its rows would be too large.
  bool start(std::size_t index, std::uint32_t visibleRows);

  // If this frame with these rows was started: waits for it, hands its rows to `sink` and
  // returns true. False otherwise, also when decoding it failed; the caller then decodes it.
  bool take(std::size_t index, std::uint32_t visibleRows, RowSink& sink);

 private:
  struct Row {
    std::uint32_t y;
    std::uint32_t count;
  };
  class Collector;

  void run();
  void decodeRequested();

  const GifFile& file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  enum class State { Idle, Requested, Done, Failed } state_ = State::Idle;
  bool stopping_ = false;
  std::size_t index_ = 0;
  std::uint32_t visibleRows_ = 0;
  // Written by the thread between Requested and Done, read by the caller after Done.
  std::vector<std::uint8_t> pixels_;
  std::vector<Row> rows_;
  DecodeScratch scratch_;
};

}  // namespace tindrel
