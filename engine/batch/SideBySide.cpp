#include "engine/batch/SideBySide.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/anim/AnimFile.h"
#include "engine/gif/GifFile.h"
#include "engine/split/GifSplit.h"
#include "tindrel/OutputNamer.h"

namespace tindrel {
namespace {

// The canvases of the GIFs walked at once: 4 megapixels, 16 MiB as RGBA. Over 16 MiB a file
// (PNG and WebP are read whole) takes the whole budget.
constexpr std::uint64_t kPixelBudget = std::uint64_t(1) << 22;
constexpr std::uintmax_t kSideBySideFileBytes = std::uintmax_t(16) << 20;

std::uint64_t canvasPixels(const ImageFile& file) {
  if (file.gif())
    return std::uint64_t(file.gif()->width()) * file.gif()->height();
  if (file.anim())
    return std::uint64_t(file.anim()->width()) * file.anim()->height();
  return 0;
}

std::string folderKey(const SideBySide::Gif& gif) {
  return OutputNamer::join(gif.destination, OutputNamer::fileNameOf(gif.path));
}

}  // namespace

SideBySide::SideBySide(std::vector<Gif> gifs,
                       EncoderPool& pool,
                       SplitOrder order,
                       FramePlan plan,
                       unsigned threads,
                       std::function<bool()> stopWaiting)
    : gifs_(std::move(gifs)),
      pool_(pool),
      order_(order),
      plan_(std::move(plan)),
      stopWaiting_(std::move(stopWaiting)),
      slots_(gifs_.size()) {
  threads_.reserve(threads);
  // Signals go to the thread that steps the run (a stop ends its waits), never to these: they
  // start with every signal blocked, as do the decode threads they start.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  for (unsigned i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // out of threads: those that started do the work
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (threads_.empty())
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

SideBySide::~SideBySide() {
  cancel();
  for (std::thread& thread : threads_)
    thread.join();
}

bool SideBySide::mayStart(std::size_t index) const {
  if (!waiting_.empty() || pixelsRunning_ >= kPixelBudget)
    return false;
  const std::string key = folderKey(gifs_[index]);
  for (const std::size_t other : running_)
    if (folderKey(gifs_[other]) == key)
      return false;  // its Split- name (or "(2)") is decided by the one before
  return true;
}

void SideBySide::work() {
  for (;;) {
    std::size_t index = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock,
                    [this] { return cancelled_ || next_ == gifs_.size() || mayStart(next_); });
      if (cancelled_ || next_ == gifs_.size())
        return;
      index = next_++;
      running_.insert(index);
    }
    try {
      split(index);
    } catch (const std::exception&) {
      // Out of memory for the events themselves: the GIF is not counted as written.
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_.erase(index);
      waiting_.erase(index);
      if (const auto it = pixels_.find(index); it != pixels_.end()) {
        pixelsRunning_ -= it->second;
        pixels_.erase(it);
      }
      slots_[index].finished = true;
    }
    changed_.notify_all();
  }
}

// While it waits it walks nothing, so it counts as not running; of several waiting, the first
// in the list goes first. Alone, a GIF always has room. A cancelled one goes at once: it only
// ends its split.
void SideBySide::waitForRoom(std::size_t index,
                             std::uint64_t pixels,
                             std::unique_lock<std::mutex>& lock) {
  running_.erase(index);
  waiting_.insert(index);
  changed_.notify_all();
  changed_.wait(lock, [&] {
    return cancelled_ || (*waiting_.begin() == index &&
                          (running_.empty() || pixelsRunning_ + pixels <= kPixelBudget));
  });
  waiting_.erase(index);
  running_.insert(index);
  pixels_[index] = pixels;
  pixelsRunning_ += pixels;
}

void SideBySide::post(std::size_t index, SplitEvent event) {
  bool head = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<SplitEvent>& events = slots_[index].events;
    // Only the latest count of frames done matters to a GIF whose events wait their turn.
    if (std::holds_alternative<FramesFinished>(event) && !events.empty() &&
        std::holds_alternative<FramesFinished>(events.back()))
      events.back() = std::move(event);
    else
      events.push_back(std::move(event));
    head = index == head_;
  }
  if (head)
    changed_.notify_all();
}

void SideBySide::split(std::size_t index) {
  const Gif& gif = gifs_[index];
  const std::size_t position = index + 1;
  std::error_code error;
  if (!std::filesystem::exists(gif.path, error) && !error) {
    post(index, GifMissing{gif.path, position, gifs_.size()});
    return;
  }
  if (gif.makeDestination)
    std::filesystem::create_directories(gif.destination, error);
  // A big file waits before it is opened (a PNG or WebP is read whole), any other once its
  // canvas is known.
  std::error_code sizeError;
  const std::uintmax_t bytes = std::filesystem::file_size(gif.path, sizeError);
  const bool bigFile = !sizeError && bytes > kSideBySideFileBytes;
  if (bigFile) {
    std::unique_lock<std::mutex> lock(mutex_);
    waitForRoom(index, kPixelBudget, lock);
  }
  const auto stopWaiting = [this] {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (cancelled_)
        return true;
    }
    return stopWaiting_ && stopWaiting_();
  };
  GifSplit split(gif.path, gif.destination, pool_, order_, plan_, gif.firstNameTaken, stopWaiting);
  if (!bigFile) {
    std::unique_lock<std::mutex> lock(mutex_);
    waitForRoom(index, std::min(canvasPixels(split.file()), kPixelBudget), lock);
  }
  post(index, GifStarted{gif.path, 0, position, gifs_.size(), split.frameCount(), split.folder(),
                         split.file()});
  std::size_t reported = 0;
  bool cancelled = false;
  const auto report = [&] {
    WriteProgress progress = split.takeProgress();
    for (FrameFailure& failure : progress.newFailures)
      post(index, FrameNotWritten{gif.path, std::move(failure)});
    if (progress.finished != reported) {
      reported = progress.finished;
      post(index, FramesFinished{gif.path, progress.finished, progress.total});
    }
  };
  while (!split.done()) {
    if (!cancelled) {
      std::lock_guard<std::mutex> lock(mutex_);
      cancelled = cancelled_;
    }
    if (cancelled)
      split.cancel();
    split.step();
    report();
  }
  GifSplitSummary summary = split.finish();
  report();
  post(index, GifFinished{std::move(summary)});
}

void SideBySide::takeEvents(std::vector<SplitEvent>& events) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto handOn = [&] {
    bool moved = false;
    while (head_ < slots_.size()) {
      Slot& slot = slots_[head_];
      if (!slot.events.empty()) {
        for (SplitEvent& event : slot.events)
          events.push_back(std::move(event));
        slot.events.clear();
        slot.events.shrink_to_fit();
        moved = true;
      }
      if (!slot.finished)
        break;
      ++head_;
    }
    return moved;
  };
  if (handOn())
    return;
  // A short wait: the caller checks for a stop between calls.
  changed_.wait_for(lock, std::chrono::milliseconds(20), [&] {
    return (head_ < slots_.size() && (slots_[head_].finished || !slots_[head_].events.empty())) ||
           head_ == slots_.size();
  });
  handOn();
}

bool SideBySide::done() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (head_ == slots_.size())
    return true;
  // Cancelled: done once every GIF that started has been handed on.
  return cancelled_ && running_.empty() && waiting_.empty() && head_ == next_;
}

void SideBySide::cancel() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
}

}  // namespace tindrel
