#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace tindrel {

// Runs the window's long work, one piece at a time: a batch split (SplitRun) or an export of
// frames (FrameWriter). The work is stepped from the event loop by a zero-interval timer, a few
// milliseconds per pass, so the window repaints and takes its clicks meanwhile without any nested
// event loop. Everything is reported through signals on the window's thread.
//
// Destroy it before the EncoderPool it feeds: destruction cancels and waits for the frames in
// flight.
class WorkDriver : public QObject {
  Q_OBJECT

 public:
  explicit WorkDriver(QObject* parent = nullptr);
  ~WorkDriver() override;

  bool busy() const { return split_ || export_; }
  bool splitting() const { return bool(split_); }

  // Both are refused (false) while other work runs.
  bool startSplit(std::vector<std::string> gifPaths, std::string destination, EncoderPool& pool);
  bool startExport(const FrameImage& image, std::vector<FrameTarget> targets, EncoderPool& pool);
  // No new frame is started; frames in flight finish, then the finished signal comes.
  void cancel();

 signals:
  // Split only.
  void gifMissing(const QString& path);
  // `image` is the GIF being split; the receiver may take its own cursor of it.
  void gifStarted(const tindrel::GifStarted& gif, const tindrel::FrameImage& image);
  void gifFinished(const tindrel::GifSplitSummary& summary);
  void splitFinished(const tindrel::SplitRunSummary& summary);
  // Export only: a frame was handed over for saving.
  void frameSubmitted(std::size_t frameIndex);
  void exportFinished(const tindrel::WriteSummary& summary);
  // Both: frames of the current GIF or export done so far, and each frame not written as it
  // happens.
  void progress(std::size_t finished, std::size_t total);
  void frameFailed(const tindrel::FrameFailure& failure);

 private:
  void stepForAWhile();
  // True when a GIF started, ended or was missing: the pass ends there, so the window shows
  // every GIF's labels at least once.
  bool stepSplit();
  void stepExport();
  void reportExportProgress();

  QTimer timer_;
  std::unique_ptr<SplitRun> split_;
  std::unique_ptr<FrameWriter> export_;
  std::vector<std::size_t> exportFrames_;  // frame index of each export target, in order
  std::size_t exportReported_ = 0;         // frames finished as last reported
};

}  // namespace tindrel
