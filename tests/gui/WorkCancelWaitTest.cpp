// Cancel Split ends a split that waits for another process's split of the same GIF (that one
// holds the folder's lock), as it ends one that writes.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "WindowFixture.h"
#include "engine/record/SplitDescription.h"
#include "engine/split/SplitFolder.h"
#include "tindrel/EncoderPool.h"
#include "tindrel/FrameImage.h"
#include "window/work/WorkDriver.h"

namespace tindrel::test {
namespace {

// Some thread of this process sleeps (the waiter between its looks at the lock): the encoder
// threads wait on futexes and Qt's in poll.
bool aThreadSleeps() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream syscall(task.path() / "syscall");
    long number = -1;
    if (syscall >> number && number == 230)  // clock_nanosleep
      return true;
  }
  return false;
}

TEST(WorkCancelWait, CancelEndsAWaitForAnotherSplitOfTheSameGif) {
  QTemporaryDir dir;
  const std::string gif = dir.filePath(QStringLiteral("x.gif")).toStdString();
  const std::vector<std::uint8_t> bytes = solidFramesGif(4, 4, {1, 2, 3});
  std::ofstream(gif, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const std::string out = dir.path().toStdString();
  const FramesRecord source = describeSplit(FrameImage::open(gif), "x.gif");
  std::optional<SplitFolder> held;
  ASSERT_TRUE(SplitFolder::claim(out, "x.gif", source, source.frames.size(), {}, held));

  EncoderPool pool(1);
  WorkDriver work;
  std::optional<SplitRunSummary> ended;
  QObject::connect(&work, &WorkDriver::splitFinished,
                   [&](const SplitRunSummary& summary) { ended = summary; });
  BatchOptions options;
  options.order = SplitOrder::LastToFirst;
  ASSERT_TRUE(work.startSplit(planBatch({gif}, out, options), pool));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!aThreadSleeps() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_TRUE(aThreadSleeps()) << "the split never waited";
  work.cancel();
  while (!ended && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  const bool endedWhileHeld = ended.has_value();
  held.reset();  // so that a split that did not end can end now
  while (!ended)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_TRUE(endedWhileHeld) << "Cancel Split waited for the other split";
  EXPECT_EQ(ended->complete, 0u);
}

}  // namespace
}  // namespace tindrel::test
