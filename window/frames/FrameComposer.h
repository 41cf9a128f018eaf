#pragma once

#include <QObject>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "tindrel/Engine.h"

// Composes the frame the preview should show on a thread of its own, so a pick that has to
// paint many frames never stops the window. Only the latest request counts: frames asked for
// while another is composed are dropped, never queued, so holding a key keeps up.
class FrameComposer : public QObject {
  Q_OBJECT

 public:
  explicit FrameComposer(QObject* parent = nullptr);
  ~FrameComposer() override;

  // A cursor of its own on `file` (nullptr: none); a request still pending is dropped.
  void setFile(const tindrel::ImageFile& file);
  // Asks for frame `index`; replaces any request not yet started.
  void request(std::size_t index);

  // The frame last composed, and its index; valid after `composed`.
  const tindrel::RgbaImage& frame() const { return shown_; }
  std::size_t frameIndex() const { return shownIndex_; }

  // Shows `picture` (frame `index`) until the next composed frame: what stays on screen while
  // that one is composed.
  void keepShowing(tindrel::RgbaImage picture, std::size_t index) {
    shown_ = std::move(picture);
    shownIndex_ = index;
  }

  // For tests: while held, requests wait (only the latest is kept) and nothing is composed.
  void setHeld(bool held);
  // Frames composed since the file was set, for tests and benchmarks.
  std::size_t composedCount() const { return composedCount_; }

 signals:
  // On the window's thread: frame() now holds frame `index` of the current file.
  void composed(std::size_t index);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  tindrel::ImageFile file_;             // guarded; read by the thread at each job
  unsigned generation_ = 0;             // guarded; counts setFile calls
  std::optional<std::size_t> pending_;  // guarded
  bool held_ = false;                   // guarded
  bool stopping_ = false;               // guarded

  // Window thread only.
  tindrel::RgbaImage shown_;
  std::size_t shownIndex_ = 0;
  std::size_t composedCount_ = 0;

  std::thread worker_;  // last: started after every member it reads
};
