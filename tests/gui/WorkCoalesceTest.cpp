// A window slower than its split gets the latest news, not every report: once it catches up it
// is at most a moment behind the disk.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "WindowFixture.h"
#include "tindrel/EncoderPool.h"
#include "window/work/WorkDriver.h"

namespace tindrel::test {
namespace {

TEST(WorkCoalesce, AWindowThatFallsBehindGetsEveryGifCountedButOnlyTheLatestProgress) {
  QTemporaryDir dir;
  constexpr int kGifs = 40;
  std::vector<std::string> paths;
  for (int i = 0; i < kGifs; ++i) {
    const std::string path = dir.filePath(QStringLiteral("g%1.gif").arg(i)).toStdString();
    const std::vector<std::uint8_t> bytes = solidFramesGif(4, 4, {1, 2, 3});
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    paths.push_back(path);
  }
  const std::string out = dir.path().toStdString();
  EncoderPool pool(1);
  WorkDriver work;
  int started = 0;
  int progress = 0;
  int finished = 0;
  std::size_t complete = 0;
  bool ended = false;
  QObject::connect(&work, &WorkDriver::gifStarted,
                   [&](const GifStarted&, const ImageFile&) { ++started; });
  QObject::connect(&work, &WorkDriver::progress, [&](std::size_t, std::size_t) { ++progress; });
  QObject::connect(&work, &WorkDriver::gifFinished, [&](const GifSplitSummary&) { ++finished; });
  QObject::connect(&work, &WorkDriver::splitFinished, [&](const SplitRunSummary& summary) {
    complete = summary.complete;
    ended = true;
  });
  BatchOptions options;
  options.order = SplitOrder::LastToFirst;  // the window's order
  ASSERT_TRUE(work.startSplit(planBatch(paths, out, options), pool));
  // The window handles nothing until the last GIF is written: as far behind as it can fall.
  const std::filesystem::path last =
      std::filesystem::path(out) / ("Split-g" + std::to_string(kGifs - 1) + ".gif/frames.json");
  while (!std::filesystem::exists(last))
    std::this_thread::yield();
  while (!ended)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

  EXPECT_EQ(complete, std::size_t(kGifs));
  EXPECT_EQ(finished, kGifs) << "every GIF is counted";
  EXPECT_LE(started, 2) << "only the GIF shown when the window last kept up";
  EXPECT_LE(progress, 2);
}

}  // namespace
}  // namespace tindrel::test
