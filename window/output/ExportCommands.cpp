// "Save Selected Frames" and "Save All Frames": frames of CurrentImage as PNG files. Every file
// goes through the engine's FrameWriter and the window's encoder pool, so each save is atomic and
// large exports encode on all cores.
#include <QApplication>
#include <QFileInfo>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "window/app/Dialogs.h"
#include "window/app/NativePath.h"
#include "window/app/Unit1.h"
#include "window/frames/PreviewCanvas.h"
#include "window/output/ExportMessage.h"

namespace {

// The wait cursor for as long as it lives, so every way out of a command restores the cursor.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// The save dialog adds ".png" to a name typed without extension; any Dialogs gets the same rule.
QString withPngSuffix(const QString& path) {
  return QFileInfo(path).fileName().contains(QLatin1Char('.')) ? path
                                                               : path + QStringLiteral(".png");
}

// Writes the targets in order and waits for the last file. `beforeEach` runs on this thread just
// before each frame is handed over, with that frame's index.
tindrel::WriteSummary writeFrames(const tindrel::FrameImage& image,
                                  std::vector<tindrel::FrameTarget> targets,
                                  tindrel::EncoderPool& pool,
                                  const std::function<void(std::size_t)>& beforeEach = {}) {
  std::vector<std::size_t> frames;
  frames.reserve(targets.size());
  for (const tindrel::FrameTarget& target : targets)
    frames.push_back(target.frameIndex);
  tindrel::FrameWriter writer(image.independentCursor(), std::move(targets), pool);
  for (std::size_t frame : frames) {
    if (beforeEach)
      beforeEach(frame);
    writer.step();
  }
  // A step may spend itself composing the frames before a late first target; finish the rest.
  while (!writer.done())
    writer.step();
  tindrel::WriteSummary summary = writer.finish();
  // The writer's first failure is the first to finish, which varies with the workers; the user
  // is told about the first in the order written. Both commands write frames in ascending order.
  std::vector<tindrel::FrameFailure> failures = writer.takeProgress().newFailures;
  const auto first =
      std::min_element(failures.begin(), failures.end(),
                       [](const auto& a, const auto& b) { return a.frameIndex < b.frameIndex; });
  if (first != failures.end())
    summary.firstFailure = std::move(*first);
  return summary;
}

}  // namespace

void TForm1::Button2Click() {
  const std::vector<int> rows = selectedFrameRows();
  if (rows.empty()) {
    dialogs_.information(QStringLiteral("please select one frame"));
    return;
  }

  if (rows.size() == 1) {
    const QString path = dialogs_.savePngFile();
    if (path.isEmpty())
      return;
    const tindrel::WriteSummary summary = writeFrames(
        CurrentImage, {{CurrentImage.activeFrameIndex(), tindrel::nativePath(withPngSuffix(path))}},
        encoderPool());
    dialogs_.information(tindrel::exportMessage(summary));
    return;
  }

  const QString folder = dialogs_.pickFolder();
  if (folder.isEmpty())
    return;
  const std::string destination = tindrel::nativePath(folder);
  std::vector<tindrel::FrameTarget> targets;
  targets.reserve(rows.size());
  for (int row : rows) {
    // The item's text keeps its blanks: ' 3 ' is written as ' 3 .png'.
    const std::string name = tindrel::nativePath(frameItemText(row) + QStringLiteral(".png"));
    targets.push_back({std::size_t(row), tindrel::OutputNamer::join(destination, name)});
  }
  // Each chosen frame is shown while it is saved.
  const tindrel::WriteSummary summary =
      writeFrames(CurrentImage, std::move(targets), encoderPool(), [this](std::size_t frame) {
        CurrentFrameIndex = frame;
        CurrentImage.selectActiveFrame(frame);
        Panel2->repaint();
      });
  dialogs_.information(tindrel::exportMessage(summary));
}

void TForm1::Button3Click() {
  const QString folder = dialogs_.pickFolder();
  if (folder.isEmpty())
    return;
  const std::string destination = tindrel::nativePath(folder);
  std::vector<tindrel::FrameTarget> targets;
  targets.reserve(FrameCount);
  for (std::size_t k = 1; k <= FrameCount; ++k)
    targets.push_back({k - 1, tindrel::OutputNamer::join(destination, std::to_string(k) + ".png")});

  tindrel::WriteSummary summary;
  {
    const BusyCursor busy;
    summary = writeFrames(CurrentImage, std::move(targets), encoderPool());
  }
  // No repaint here: the preview shows the last frame at its next repaint, as after activating
  // every frame in turn.
  if (FrameCount > 0)
    CurrentImage.selectActiveFrame(FrameCount - 1);
  dialogs_.information(tindrel::exportMessage(summary));
}
