#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tindrel/Engine.h"

// Makes the filmstrip's thumbnails on a thread of its own, with a cursor of its own on the file,
// so a strip of thousands of frames never stops the window. Only the latest wish list counts:
// frames asked for before and not yet made are dropped when the view asks again.
class ThumbnailMaker : public QObject {
  Q_OBJECT

 public:
  // For tests: no thread; each wish list is made at once, on the caller's thread.
  struct CallingThreadOnly {};

  explicit ThumbnailMaker(QObject* parent = nullptr);
  ThumbnailMaker(CallingThreadOnly, QObject* parent = nullptr);
  ~ThumbnailMaker() override;

  // Thumbnails of `file` from now on (nullptr: none), each `box` large (the canvas fitted into
  // the strip's box, so its shape is kept); wishes still
  // pending are dropped and thumbnails of the file before never arrive.
  void setFile(const tindrel::ImageFile& file, QSize box);
  // The frames wanted, most wanted first; replaces the list not yet made.
  void request(std::vector<std::size_t> frames);

  // `frame` scaled to `box`: shrunk smoothly, enlarged by repeating pixels so small pictures
  // stay sharp.
  static QImage thumbnailOf(const tindrel::RgbaImage& frame, QSize box);

  // For tests: blocks until the thread has made (and posted) every wish; what it posted is
  // delivered by the window's event loop afterwards.
  void waitUntilIdle();
  // Thumbnails made since the file was set, for tests and benchmarks.
  std::size_t madeCount() const { return madeCount_; }

 signals:
  // On the window's thread: the thumbnail of frame `frame` of the current file.
  void made(std::size_t frame, const QImage& thumbnail);

 private:
  void run();
  // Walks `cursor` towards `frame` in slices; false when a newer wish list came meanwhile.
  bool walkTowards(tindrel::FrameImage& cursor, std::size_t frame, unsigned requests);
  void makeHere();
  void finishWish();

  const bool threaded_;
  std::mutex mutex_;
  std::condition_variable changed_;
  tindrel::ImageFile file_;          // guarded; read by the thread at each job
  QSize box_;                        // guarded
  unsigned generation_ = 0;          // guarded; counts setFile calls
  unsigned requests_ = 0;            // guarded; counts request calls
  std::deque<std::size_t> pending_;  // guarded
  bool stopping_ = false;            // guarded
  bool working_ = false;             // guarded; a wish taken and not yet posted

  // Window thread only.
  std::size_t madeCount_ = 0;
  std::unique_ptr<tindrel::FrameImage> hereCursor_;  // without a thread

  std::thread worker_;  // last: started after every member it reads
};
