#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tindrel/Engine.h"

namespace tindrel {

// frames.json to write beside exported frames: what a split of `sourceName` with `plan` records.
struct ExportRecord {
  std::string folder;
  std::string sourceName;
  FramePlan plan;
  // With --duplicates merge or once, or the sheet alone: findDuplicateFrames of the picked frames
  // (the frames written are their keepers; the record and the sheet take it).
  std::shared_ptr<const DuplicateFrames> duplicates;
};

// Runs the window's long work, one piece at a time, on a thread of its own: a batch split
// (SplitRun) or an export of frames (FrameWriter). Everything it reports arrives as signals on
// the window's thread, between the window's other events, so the window repaints and takes its
// clicks meanwhile without any nested event loop.
//
// Destroy it before the EncoderPool it feeds: destruction cancels and waits for the frames in
// flight.
class WorkDriver : public QObject {
  Q_OBJECT

 public:
  explicit WorkDriver(QObject* parent = nullptr);
  ~WorkDriver() override;

  // Busy from a start until the finished signal has been delivered.
  bool busy() const { return kind_ != Kind::None; }
  bool splitting() const { return kind_ == Kind::Split; }

  // Both are refused (false) while other work runs.
  bool startSplit(BatchPlan plan, EncoderPool& pool);
  // The frames are written from a cursor of `image` of the driver's own. With `paced`, the next
  // frame is handed over only after the window has handled frameSubmitted for this one, so a
  // window that shows each frame takes one frame per pass of its event loop. With `record`,
  // frames.json is written last, once every frame is (recordFailed says when it could not be).
  // `files` gives the files' format and, with plan.sheet.wanted, a sprite sheet written into its
  // folder once every frame is, before the record.
  bool startExport(const FrameImage& image,
                   std::vector<FrameTarget> targets,
                   EncoderPool& pool,
                   bool paced = false,
                   std::optional<ExportRecord> record = std::nullopt,
                   std::optional<ExportRecord> files = std::nullopt);
  // No new frame is started; frames in flight finish, then the finished signal comes.
  void cancel();
  // Each step of the work waits until the window has handled the reports it gave, so whatever
  // the window does in reply (a cancel, a close) lands before the next step. Set while idle.
  void setLockstep(bool lockstep) { lockstep_ = lockstep; }

 signals:
  // Work was started (true) or its finished signal is about to come (false).
  void busyChanged(bool busy);
  // Split only.
  void gifMissing(const QString& path);
  // `file` is the GIF being split, opened: the receiver may show it on a cursor of its own.
  void gifStarted(const tindrel::GifStarted& gif, const tindrel::ImageFile& file);
  void gifFinished(const tindrel::GifSplitSummary& summary);
  void splitFinished(const tindrel::SplitRunSummary& summary);
  // Export only: a frame was handed over for saving.
  void frameSubmitted(std::size_t frameIndex);
  void exportFinished(const tindrel::WriteSummary& summary);
  // Before exportFinished: the frames were written, their frames.json was not.
  void recordFailed(const QString& path, const QString& reason);
  // Both: frames of the current GIF or export done so far, and each frame not written as it
  // happens.
  void progress(std::size_t finished, std::size_t total);
  void frameFailed(const tindrel::FrameFailure& failure);

 private:
  enum class Kind { None, Split, Export };

  // From the work's thread: runs `report` on the window's thread.
  void post(std::function<void()> report);
  // The work's thread body: `work`, and should anything escape it, a failed end posted instead
  // of a thread that ends the program.
  void runGuarded(const std::function<void()>& work);
  void runSplit(SplitRun& run);
  void runExport(FrameWriter& writer,
                 const std::vector<std::size_t>& frames,
                 bool paced,
                 const ImageFile& file,
                 const std::optional<ExportRecord>& record,
                 const std::optional<ExportRecord>& files);
  // On the window's thread, as the last report of the work.
  void ended();

  // From the work's thread, after posting a step's reports: waits until the window has handled
  // them (or the work is cancelled).
  void awaitWindow();
  void shown();

  Kind kind_ = Kind::None;
  std::atomic<bool> cancelRequested_{false};
  std::atomic<int> unhandled_{0};  // reports posted that the window has not run yet
  std::mutex paceMutex_;
  std::condition_variable paceChanged_;
  bool frameShown_ = true;
  bool lockstep_ = false;
  std::thread worker_;
};

}  // namespace tindrel
