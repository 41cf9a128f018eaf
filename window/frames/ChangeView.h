#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "tindrel/FrameChanges.h"
#include "tindrel/FrameImage.h"
#include "tindrel/ImageFile.h"
#include "tindrel/RgbaImage.h"

// What changed between frames, for the preview. A shown image's changed-pixel counts are
// counted once, on a thread of its own, when first needed (the view turned on, a jump asked
// for), so an image nobody looks at this way costs nothing; with the view on, the shown frame's
// difference picture is composed on another thread (only the latest pick counts, as for
// FrameComposer). Nothing here ever waits on the window's thread.
class ChangeView : public QObject {
  Q_OBJECT

 public:
  explicit ChangeView(QObject* parent = nullptr);
  ~ChangeView() override;

  // The preview shows frame `index` of `file`: a new file drops what was known of the last (and
  // is counted at once while the view is on); with the view on, the frame's difference picture
  // is asked for.
  void follow(const tindrel::ImageFile& file, std::size_t index);
  // Runs `action` once the counts of the file followed are known: now, or after they are
  // counted (then only the last action asked for runs, and none once another file is followed).
  void whenCounted(std::function<void()> action);

  void setOn(bool on);
  bool on() const { return on_; }

  // Once `counted` was emitted for the file followed: its counts, one per frame.
  const std::optional<std::vector<std::uint64_t>>& counts() const { return counts_; }
  std::optional<std::uint64_t> countOf(std::size_t index) const;
  // The nearest big change after (+1) or before (-1) `from`, and the largest one; nullopt when
  // there is none or the counts are not known yet.
  std::optional<std::size_t> nextBigChange(std::size_t from, int direction) const;
  std::optional<std::size_t> largestChange() const;

  // The last difference picture composed for the file followed, if any, and its frame.
  const tindrel::RgbaImage* picture() const { return picture_ ? &*picture_ : nullptr; }
  std::size_t pictureIndex() const { return pictureIndex_; }

 signals:
  // On the window's thread: counts() now holds the followed file's counts.
  void counted();
  // On the window's thread: picture() now holds frame `index`'s difference picture.
  void pictured(std::size_t index);

 private:
  // One thread running the latest job handed to it; a job still waiting is replaced.
  class Worker {
   public:
    Worker();
    ~Worker();
    void post(std::function<void()> job);

   private:
    void run();
    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> pending_;  // guarded
    bool stopping_ = false;          // guarded
    std::thread thread_;             // last: started after every member it reads
  };

  void askPicture(std::size_t index);
  void startCounting();

  // Read by the workers to drop work for a file no longer shown.
  std::atomic<unsigned> generation_{0};
  std::atomic<bool> stopping_{false};

  // Window thread only.
  tindrel::ImageFile file_;
  // The difference thread's cursor on file_, used on that thread only.
  std::shared_ptr<tindrel::FrameImage> cursor_;
  bool on_ = false;
  std::size_t followed_ = 0;
  std::optional<std::vector<std::uint64_t>> counts_;
  bool counting_ = false;
  std::function<void()> whenCounted_;
  std::uint64_t threshold_ = 0;
  std::optional<tindrel::RgbaImage> picture_;
  std::size_t pictureIndex_ = 0;
  std::optional<std::size_t> asked_;  // the picture last asked for

  // Last: their threads stop before anything above goes.
  Worker counter_;
  Worker differ_;
};
