#include "engine/batch/SideBySide.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>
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

// Only the latest count of frames done matters to a GIF whose events wait their turn.
void append(std::vector<SplitEvent>& events, SplitEvent event) {
  if (std::holds_alternative<FramesFinished>(event) && !events.empty() &&
      std::holds_alternative<FramesFinished>(events.back()))
    events.back() = std::move(event);
  else
    events.push_back(std::move(event));
}

}  // namespace

SideBySide::SideBySide(std::vector<Gif> gifs,
                       EncoderPool& pool,
                       SplitOrder order,
                       FramePlan plan,
                       unsigned threads,
                       std::function<bool()> stopWaiting,
                       bool filesInEvents)
    : gifs_(std::move(gifs)),
      pool_(pool),
      order_(order),
      plan_(std::move(plan)),
      stopWaiting_(std::move(stopWaiting)),
      filesInEvents_(filesInEvents),
      slots_(gifs_.size()) {
  // GIFs that would claim the same folder name share an id.
  std::unordered_map<std::string, std::size_t> ids;
  folderOf_.reserve(gifs_.size());
  for (const Gif& gif : gifs_)
    folderOf_.push_back(ids.emplace(folderKey(gif), ids.size()).first->second);
  runningIn_.assign(ids.size(), 0);
  threads_.reserve(threads);
  walkers_ = threads;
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
  walkers_ = threads_.size();
  if (threads_.empty())
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

SideBySide::~SideBySide() {
  cancel();
  for (std::thread& thread : threads_)
    thread.join();
}

bool SideBySide::mayStart(std::size_t index) const {
  // A folder name taken by one running is decided by it first: its Split- name or "(2)".
  return waiting_.empty() && pixelsRunning_ < kPixelBudget && runningIn_[folderOf_[index]] == 0;
}

void SideBySide::startRunning(std::size_t index) {
  running_.insert(index);
  ++runningIn_[folderOf_[index]];
}

void SideBySide::stopRunning(std::size_t index) {
  if (running_.erase(index) != 0)
    --runningIn_[folderOf_[index]];
}

// Hands on a GIF's last events and lets its place go; with the lock held. True when the thread
// taking the events waits for this GIF's.
bool SideBySide::end(std::size_t index, Pending& pending) {
  stopRunning(index);
  waiting_.erase(index);
  if (const auto it = pixels_.find(index); it != pixels_.end()) {
    pixelsRunning_ -= it->second;
    pixels_.erase(it);
  }
  Slot& slot = slots_[index];
  try {
    for (SplitEvent& event : pending)
      append(slot.events, std::move(event));
  } catch (const std::exception&) {
    // Out of memory for the events themselves: the GIF is not counted as written.
  }
  pending.clear();
  slot.finished = true;
  return index == head_;
}

// A thread counts as busy from its first GIF until it waits or ends, also between two GIFs:
// the others then see every walker busy, not a dip at each hand-over. The end of one GIF and
// the start of the next are one hold of the lock.
void SideBySide::work() {
  ++busy_;
  std::optional<std::size_t> walked;
  Pending pending;
  for (;;) {
    std::size_t index = 0;
    bool head = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (walked)
        head = end(*walked, pending);
      const auto ready = [this] { return cancelled_ || next_ == gifs_.size() || mayStart(next_); };
      if (!ready()) {
        if (walked)
          changed_.notify_all();
        if (head)
          eventsReady_.notify_all();
        walked.reset();
        head = false;
        --busy_;
        changed_.wait(lock, ready);
        ++busy_;
      }
      if (cancelled_ || next_ == gifs_.size()) {
        --busy_;
        lock.unlock();
        if (walked)
          changed_.notify_all();
        if (head)
          eventsReady_.notify_all();
        return;
      }
      index = next_++;
      startRunning(index);
    }
    if (walked)
      changed_.notify_all();
    if (head)
      eventsReady_.notify_all();
    walked = index;
    try {
      split(index, pending);
    } catch (const std::exception&) {
      // As in end(): what was posted before stays; the GIF is not counted as written.
    }
  }
}

bool SideBySide::everyWalkerBusy() const {
  return busy_.load(std::memory_order_relaxed) >= walkers_.load(std::memory_order_relaxed);
}

// While it waits it walks nothing, so it counts as not running; of several waiting, the first
// in the list goes first. Alone, a GIF always has room. A cancelled one goes at once: it only
// ends its split.
void SideBySide::waitForRoom(std::size_t index,
                             std::uint64_t pixels,
                             std::unique_lock<std::mutex>& lock) {
  stopRunning(index);
  waiting_.insert(index);
  const auto room = [&] {
    return cancelled_ || (*waiting_.begin() == index &&
                          (running_.empty() || pixelsRunning_ + pixels <= kPixelBudget));
  };
  // Room at once changes nothing another thread waits on: it may only find less room.
  if (!room()) {
    --busy_;
    changed_.notify_all();
    changed_.wait(lock, room);
    ++busy_;
  }
  waiting_.erase(index);
  startRunning(index);
  pixels_[index] = pixels;
  pixelsRunning_ += pixels;
}

// The shared lock is taken only for the GIF whose events are handed on next: the others keep
// theirs until they end (work()), so that walks side by side do not queue for it every frame.
void SideBySide::post(std::size_t index, SplitEvent event, Pending& pending) {
  append(pending, std::move(event));
  if (index != head_)
    return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (SplitEvent& waiting : pending)
      append(slots_[index].events, std::move(waiting));
  }
  pending.clear();
  eventsReady_.notify_all();
}

void SideBySide::split(std::size_t index, Pending& pending) {
  const Gif& gif = gifs_[index];
  const std::size_t position = index + 1;
  std::error_code error;
  if (!std::filesystem::exists(gif.path, error) && !error) {
    post(index, GifMissing{gif.path, position, gifs_.size()}, pending);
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
  const auto stopWaiting = [this] { return cancelled_ || (stopWaiting_ && stopWaiting_()); };
  GifSplit split(gif.path, gif.destination, pool_, order_, plan_, gif.firstNameTaken, stopWaiting);
  if (!bigFile) {
    std::unique_lock<std::mutex> lock(mutex_);
    waitForRoom(index, std::min(canvasPixels(split.file()), kPixelBudget), lock);
  }
  // With every walker busy, a thread decoding ahead and a hand-off to the pool per frame only
  // add work (bench/README.md, "A batch of small GIFs"); the tail of a batch hands off again.
  if (everyWalkerBusy())
    split.decodeOnCallingThread();
  split.encodeHereWhile([this] { return everyWalkerBusy(); });
  post(index,
       GifStarted{gif.path, 0, position, gifs_.size(), split.frameCount(), split.folder(),
                  filesInEvents_ ? split.file() : ImageFile()},
       pending);
  std::size_t reported = 0;
  const auto report = [&] {
    WriteProgress progress = split.takeProgress();
    for (FrameFailure& failure : progress.newFailures)
      post(index, FrameNotWritten{gif.path, std::move(failure)}, pending);
    if (progress.finished != reported) {
      reported = progress.finished;
      post(index, FramesFinished{gif.path, progress.finished, progress.total}, pending);
    }
  };
  while (!split.done()) {
    if (cancelled_)
      split.cancel();
    split.step();
    report();
  }
  GifSplitSummary summary = split.finish();
  report();
  append(pending, GifFinished{std::move(summary)});  // handed on by work(), with the end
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
  eventsReady_.wait_for(lock, std::chrono::milliseconds(20), [&] {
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
  eventsReady_.notify_all();
}

}  // namespace tindrel
