#include "engine/anim/AnimFile.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "engine/io/Limits.h"
#include "engine/io/UsableCpus.h"
#include "tindrel/PlayedDelay.h"

namespace tindrel {
namespace {

constexpr std::uint64_t kMostCheckThreads = 8;
std::atomic<std::uint64_t> checkedAtOpen{0};

}  // namespace

std::string undecodableFrameReason(std::size_t index) {
  return "frame " + std::to_string(index) + " does not decode (its data is damaged)";
}

std::uint64_t AnimFile::framesCheckedAtOpen() {
  return checkedAtOpen.load();
}

std::uint32_t AnimFile::framePlayedDelayMs(std::size_t index) const {
  if (index >= frames_.size())
    return 0;
  return frames_[index].playedDelayMs.value_or(playedDelayMs(frames_[index].delayMs));
}

std::uint64_t AnimFile::largestFrameBytes() const {
  std::uint64_t bytes = 4;
  for (const AnimFrameInfo& f : frames_)
    bytes = std::max<std::uint64_t>(bytes, std::uint64_t(f.width) * f.height * 4);
  return bytes;
}

bool AnimFile::decodesWhole(std::size_t index, FrameCheckScratch& scratch) const {
  std::uint32_t rows = 0;
  decodeFrame(index, scratch.picture, rows);
  return rows >= frames_[index].height;
}

std::size_t AnimFile::firstUndecodable(std::size_t from, std::size_t to) const {
  return firstUndecodableCounted(from, to, nullptr);
}

// The frames decode independently (an AVIF's never come here), so several threads check them,
// each every k-th frame in order, and each stops past the first bad frame found so far: the
// frame found is the same as in one pass, the wait a fraction (bench/README.md).
std::size_t AnimFile::firstUndecodableCounted(std::size_t from,
                                              std::size_t to,
                                              std::atomic<std::uint64_t>* counter) const {
  to = std::min(to, frames_.size());
  if (from >= to)
    return SIZE_MAX;
  const std::uint64_t frameBytes = largestFrameBytes();
  constexpr std::uint64_t kCheckBytes = std::uint64_t(64) << 20;  // pictures at once
  const std::size_t threads = std::size_t(std::min<std::uint64_t>(
      {kMostCheckThreads, usableCpuCount(), std::max<std::size_t>(1, (to - from) / 2),
       std::max<std::uint64_t>(1, kCheckBytes / frameBytes)}));
  std::atomic<std::size_t> firstBad{to};
  const auto check = [&](std::size_t first) {
    FrameCheckScratch scratch;
    for (std::size_t i = from + first; i < firstBad.load(); i += threads) {
      const bool whole = decodesWhole(i, scratch);
      if (counter)
        counter->fetch_add(1, std::memory_order_relaxed);
      if (!whole) {
        std::size_t seen = firstBad.load();
        while (i < seen && !firstBad.compare_exchange_weak(seen, i)) {
        }
        return;
      }
    }
  };
  // What a helper throws (out of memory) is thrown on the calling thread, which can answer it.
  std::vector<std::exception_ptr> thrown(threads);
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t)
    helpers.emplace_back([&, t] {
      try {
        check(t);
      } catch (...) {
        thrown[t] = std::current_exception();
        firstBad = 0;  // the others stop
      }
    });
  try {
    check(0);
  } catch (...) {
    thrown[0] = std::current_exception();
    firstBad = 0;
  }
  for (std::thread& helper : helpers)
    helper.join();
  for (const std::exception_ptr& error : thrown)
    if (error)
      std::rethrow_exception(error);
  const std::size_t bad = firstBad.load();
  return bad < to ? bad : SIZE_MAX;
}

// Each frame is decoded once, so a split never writes a frame that the file does not hold.
void AnimFile::dropFramesFromFirstUndecodable(std::string& why) {
  if (const std::size_t bad = firstUndecodableCounted(0, frames_.size(), &checkedAtOpen);
      bad != SIZE_MAX) {
    frames_.resize(bad);
    why = undecodableFrameReason(bad);
  }
}

Result AnimFile::checkFramePixels() const {
  return tindrel::checkFramePixels(frames_.size(), width_, height_, bytes_.size());
}

Result AnimFile::keepDecodableFrames(std::string& damage,
                                     const std::string& nothingLeft,
                                     FrameCheck check) {
  if (const Result bounded = checkFramePixels(); !bounded)
    return bounded;
  if (check.when == FrameCheck::When::AtOpen) {
    dropFramesFromFirstUndecodable(damage);
  } else if (check.undecodableFrom < frames_.size()) {
    frames_.resize(check.undecodableFrom);
    damage = undecodableFrameReason(check.undecodableFrom);
  } else if (check.undecodableFrom == SIZE_MAX) {
    framesChecked_ = false;
  }
  if (frames_.empty())
    return Result::failure(ErrorKind::NotAnImage,
                           nothingLeft + (damage.empty() ? "" : ": " + damage));
  return Result::success();
}

}  // namespace tindrel
