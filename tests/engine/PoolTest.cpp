#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/write/CompletionQueue.h"
#include "tindrel/EncoderPool.h"

namespace tindrel {
namespace {

// A one-row picture whose single index tells which frame it is.
EncodeJob jobFor(std::size_t frame, const std::shared_ptr<CompletionQueue>& queue) {
  EncodeJob job;
  job.frameIndex = frame;
  job.path = "/out/" + std::to_string(frame) + ".png";
  IndexedImage image;
  image.width = 1;
  image.height = 1;
  // The index is one byte, so frame numbers wrap at 256: frame 300 would be stored as 44. Tests
  // that compare content must stay below that.
  image.indices = {std::uint8_t(frame)};
  image.palette = {{0, 0, 0, 255}};
  job.image = std::move(image);
  job.reportTo = queue;
  return job;
}

// Lets the test hold jobs inside the encoder and release them one at a time.
class Gate {
 public:
  // Blocks the calling worker until a permit is available, then uses it up. The first notify wakes
  // waitForWaiting, which shares this condition variable. passed_ rises before the encoder
  // returns, so a job that has left the encoder is already counted.
  void pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return permits_ > 0; });
    --permits_;
    --waiting_;
    ++passed_;
  }
  int passed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return passed_;
  }
  // Waits for an exact count, so it suits moments when the number of blocked workers settles, such
  // as three workers with no permits given.
  void waitForWaiting(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return waiting_ == count; });
  }
  // Permits accumulate: opening before a worker arrives lets it straight through later. Everyone
  // is notified because workers and waitForWaiting sleep on the same variable.
  void open(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    permits_ += count;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  int permits_ = 0;
  int passed_ = 0;
};

TEST(Pool, FramesKeepPathAndContentWhateverOrderTheyFinishIn) {
  constexpr std::size_t kFrames = 20;
  std::mutex mutex;
  std::condition_variable othersDone;
  std::size_t finishedOthers = 0;
  std::map<std::string, int> written;  // path -> the index the picture held
  std::vector<std::size_t> encodeOrder;
  {
    // Frame 0 is held until every other frame is done, so it finishes last.
    EncoderPool pool(2, [&](const EncodeJob& job) {
      std::unique_lock<std::mutex> lock(mutex);
      // Waiting releases the mutex, so the second worker can run the other 19 frames while this
      // one is parked.
      if (job.frameIndex == 0)
        othersDone.wait(lock, [&] { return finishedOthers == kFrames - 1; });
      written[job.path] = std::get<IndexedImage>(job.image).indices.at(0);
      encodeOrder.push_back(job.frameIndex);
      // The nineteenth other frame wakes frame 0. Its own entry is already in encodeOrder by then,
      // so frame 0 lands last.
      if (job.frameIndex != 0 && ++finishedOthers == kFrames - 1)
        othersDone.notify_all();
      return Result::success();
    });
    auto queue = std::make_shared<CompletionQueue>();
    for (std::size_t frame = 0; frame < kFrames; ++frame)
      pool.submit(jobFor(frame, queue));
    queue->waitUntilNoneOutstanding();

    const std::vector<EncodeCompletion> done = queue->takeAll();
    ASSERT_EQ(done.size(), kFrames);
    for (const EncodeCompletion& completion : done) {
      EXPECT_TRUE(completion.result.ok());
      EXPECT_EQ(completion.path, "/out/" + std::to_string(completion.frameIndex) + ".png");
    }
  }
  EXPECT_EQ(encodeOrder.back(), 0u) << "frame 0 was meant to finish last";
  ASSERT_EQ(written.size(), kFrames);
  for (const auto& [path, content] : written)
    EXPECT_EQ(path, "/out/" + std::to_string(content) + ".png");
}

TEST(Pool, HoldsAtMostTwoJobsPerWorker) {
  Gate gate;
  EncoderPool pool(3, [&](const EncodeJob&) {
    gate.pass();
    return Result::success();
  });
  ASSERT_EQ(pool.capacity(), 6u);
  auto queue = std::make_shared<CompletionQueue>();
  for (std::size_t frame = 0; frame < pool.capacity(); ++frame)
    pool.submit(jobFor(frame, queue));  // three being encoded, three queued
  gate.waitForWaiting(3);

  // The seventh job can only get in once a job has left the encoder, so when its submit()
  // returns at least one job must have passed the gate.
  int passedWhenAccepted = -1;
  std::promise<void> submitting;
  // Submitting happens on its own thread because the call is expected to block while the pool is
  // full, and this thread still has to open the gate.
  std::thread extra([&] {
    submitting.set_value();
    pool.submit(jobFor(6, queue));
    passedWhenAccepted = gate.passed();
  });
  submitting.get_future().wait();
  gate.open(1);
  // Joining also makes passedWhenAccepted safe to read here without a lock.
  extra.join();
  EXPECT_GE(passedWhenAccepted, 1) << "no seventh job while six are in the pool";
  // Six of the seven jobs still need a permit. Without them the workers would stay blocked while
  // the pool is being destroyed.
  gate.open(100);
}

TEST(Pool, SubmitWaitsSoJobsInFlightStayBounded) {
  std::atomic<std::size_t> encoded{0};
  std::size_t mostInFlight = 0;
  {
    EncoderPool pool(2, [&](const EncodeJob&) {
      ++encoded;
      return Result::success();
    });
    auto queue = std::make_shared<CompletionQueue>();
    for (std::size_t frame = 0; frame < 500; ++frame) {
      // The modulo keeps the index within one byte, so frame numbers repeat; only the counts
      // matter here.
      pool.submit(jobFor(frame % 256, queue));
      // A job counts as encoded before its place is freed, so this never overstates.
      mostInFlight = std::max(mostInFlight, frame + 1 - encoded.load());
    }
    queue->waitUntilNoneOutstanding();
  }
  EXPECT_EQ(encoded.load(), 500u);
  EXPECT_LE(mostInFlight, 4u);
}

// However many workers there are, the pictures in flight stay within the pool's byte budget:
// with room for three of them, a fourth submit waits for one to finish although eight workers
// are idle.
TEST(Pool, PicturesInFlightStayWithinTheByteBudgetWhateverTheWorkers) {
  constexpr std::size_t kPicture = 1000;
  std::mutex mutex;
  std::condition_variable changed;
  int entered = 0;
  bool released = false;
  EncoderPool pool(
      8,
      [&](const EncodeJob&) {
        std::unique_lock<std::mutex> lock(mutex);
        ++entered;
        changed.notify_all();
        // The flag stays set once released, so the three later jobs pass without stopping.
        changed.wait(lock, [&] { return released; });
        return Result::success();
      },
      3 * kPicture);
  auto queue = std::make_shared<CompletionQueue>();
  const auto bigJob = [&](std::size_t frame) {
    EncodeJob job = jobFor(frame, queue);
    std::get<IndexedImage>(job.image).indices.assign(kPicture, 0);
    // Emptying the palette leaves exactly 1000 bytes of pixel data, so three pictures come to the
    // 3000-byte budget.
    std::get<IndexedImage>(job.image).palette.clear();
    return job;
  };
  std::atomic<int> submitted{0};
  std::atomic<pid_t> submitterId{0};
  std::thread submitter([&] {
    // The kernel's thread id is needed because it names the thread's directory under
    // /proc/self/task. Zero means it has not been published yet.
    submitterId = pid_t(::syscall(SYS_gettid));
    for (std::size_t frame = 0; frame < 6; ++frame) {
      pool.submit(bigJob(frame));
      ++submitted;
    }
  });
  // Until three pictures are being encoded and the submitter either waits for room or is done.
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return entered >= 3; });
  }
  while (submitterId == 0)
    std::this_thread::yield();
  const std::string callOf = "/proc/self/task/" + std::to_string(submitterId.load()) + "/syscall";
  for (;;) {
    std::ifstream call(callOf);
    std::string number;
    // The first field is the number of the system call the thread is blocked in, or a word if it
    // is running. A futex call is how a condition variable wait sleeps. An unreadable file also
    // ends the loop.
    if (submitted == 6 || !(call >> number) || number == std::to_string(SYS_futex))
      break;
    std::this_thread::yield();
  }
  EXPECT_EQ(submitted.load(), 3) << "three pictures fill the budget";
  {
    std::lock_guard<std::mutex> lock(mutex);
    // This must come before the join, as the submitter cannot finish until pictures leave the
    // pool.
    released = true;
  }
  changed.notify_all();
  submitter.join();
  queue->waitUntilNoneOutstanding();
  EXPECT_EQ(entered, 6);
}

TEST(Pool, FailuresComeBackWithPathAndReason) {
  EncoderPool pool(2, [](const EncodeJob& job) -> Result {
    if (job.frameIndex == 1)
      return Result::failure(ErrorKind::WriteFailed, "disk full");
    // A thrown exception is expected back as an ordinary WriteFailed completion carrying the
    // exception's text.
    if (job.frameIndex == 2)
      throw std::runtime_error("encoder broke");
    return Result::success();
  });
  auto queue = std::make_shared<CompletionQueue>();
  for (std::size_t frame = 0; frame < 3; ++frame)
    pool.submit(jobFor(frame, queue));
  queue->waitUntilNoneOutstanding();

  // Two workers may finish in either order, so completions are looked up by frame.
  std::map<std::size_t, EncodeCompletion> byFrame;
  for (EncodeCompletion& completion : queue->takeAll())
    byFrame[completion.frameIndex] = std::move(completion);
  ASSERT_EQ(byFrame.size(), 3u);
  EXPECT_TRUE(byFrame[0].result.ok());
  EXPECT_EQ(byFrame[1].path, "/out/1.png");
  EXPECT_EQ(byFrame[1].result.reason(), "disk full");
  EXPECT_EQ(byFrame[2].path, "/out/2.png");
  EXPECT_EQ(byFrame[2].result.kind(), ErrorKind::WriteFailed);
  EXPECT_EQ(byFrame[2].result.reason(), "encoder broke");
}

TEST(Pool, DestroyingItFinishesJobsAlreadySubmitted) {
  Gate gate;
  auto queue = std::make_shared<CompletionQueue>();
  {
    EncoderPool pool(1, [&](const EncodeJob&) {
      gate.pass();
      return Result::success();
    });
    pool.submit(jobFor(0, queue));
    pool.submit(jobFor(1, queue));
    gate.waitForWaiting(1);
    // Both permits are given before the pool goes out of scope: one for the job at the gate, one
    // for the job still queued behind the single worker.
    gate.open(2);
  }
  // Nothing waits on the queue first, so both completions must have been reported by the time the
  // destructor returned.
  EXPECT_EQ(queue->takeAll().size(), 2u);
}

}  // namespace
}  // namespace tindrel
