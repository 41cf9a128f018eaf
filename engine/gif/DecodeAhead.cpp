/*
 * Runs one worker thread that decodes a requested frame into memory. start() records the request
 * and sets Requested, run() decodes it and sets Done or Failed, and take() waits for that, replays
 * the buffered rows into the caller's sink and goes back to Idle. The mutex guards the state and
 * the request; the pixel and row buffers have no lock of their own and pass between the threads by
 * the state alone.
 */
#include "engine/gif/DecodeAhead.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace tindrel {

// Packs the rows end to end in arrival order, so the counts alone let take() find where each row
// starts. It copies them because the giflib path reuses one row buffer.
class DecodeAhead::Collector final : public RowSink {
 public:
  Collector(std::vector<std::uint8_t>& pixels, std::vector<Row>& rows)
      : pixels_(pixels), rows_(rows) {}
  void row(std::uint32_t y, const std::uint8_t* indices, std::uint32_t count) override {
    pixels_.insert(pixels_.end(), indices, indices + count);
    rows_.push_back({y, count});
  }

 private:
  std::vector<std::uint8_t>& pixels_;
  std::vector<Row>& rows_;
};

DecodeAhead::~DecodeAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so the worker cannot test its wait condition and fall asleep between this
    // change and the notification, which would leave join() waiting for good.
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable())
    thread_.join();
}

bool DecodeAhead::start(std::size_t index, std::uint32_t visibleRows) {
  const GifFrameRecord frame = file_.frame(index);
  const std::uint64_t rows = std::min<std::uint32_t>(visibleRows, frame.height);
  if (frame.width == 0 || rows == 0 || rows * frame.width > kMaxBufferBytes)
    return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::Requested)
      return false;
    if (state_ == State::Done && index_ == index && visibleRows_ == visibleRows)
      return true;  // ready to be taken
    state_ = State::Requested;
    index_ = index;
    visibleRows_ = visibleRows;
  }
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Left at Requested, the state would make take() wait for a thread that does not exist.
      state_ = State::Failed;
      return false;
    }
  }
  changed_.notify_all();
  return true;
}

bool DecodeAhead::take(std::size_t index, std::uint32_t visibleRows, RowSink& sink) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (state_ == State::Idle || state_ == State::Failed || index_ != index ||
      visibleRows_ != visibleRows)
    return false;
  changed_.wait(lock, [this] { return state_ != State::Requested; });
  const bool done = state_ == State::Done;
  // The buffers can be read after unlocking: the worker leaves them alone until start() sets
  // Requested again.
  state_ = State::Idle;
  lock.unlock();
  if (!done)
    return false;
  const std::uint8_t* at = pixels_.data();
  for (const Row& row : rows_) {
    sink.row(row.y, at, row.count);
    at += row.count;
  }
  return true;
}

void DecodeAhead::run() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || state_ == State::Requested; });
      if (stopping_)
        return;
    }
    // The fields of the request are not touched by the caller until the state changes.
    bool decoded = true;
    try {
      decodeRequested();
    } catch (const std::exception&) {  // out of memory: the caller decodes the frame itself
      decoded = false;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      state_ = decoded ? State::Done : State::Failed;
    }
    changed_.notify_all();
  }
}

void DecodeAhead::decodeRequested() {
  const GifFrameRecord frame = file_.frame(index_);
  const std::uint32_t storedRows =
      storedRowsNeeded(frame, std::min<std::uint32_t>(visibleRows_, frame.height));
  pixels_.clear();
  rows_.clear();
  const std::uint64_t pixels =
      soundPixelsDecoding(file_, index_, std::uint64_t(storedRows) * frame.width, scratch_);
  // The state still becomes Done, so take() returns true without handing over a row.
  if (pixels == 0)
    return;
  Collector collector(pixels_, rows_);
  readFrameRows(file_, index_, storedRows, visibleRows_, pixels, scratch_, collector);
}

}  // namespace tindrel
