#pragma once

#include <QListView>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "frames/FrameTiming.h"
#include "frames/ThumbnailCache.h"
#include "frames/ThumbnailMaker.h"
#include "tindrel/Engine.h"

// A strip of every frame as a thumbnail with its number and delay, top to bottom beside the
// preview, on the frame list's own rows and selection: a click here is a click there. Only the
// thumbnails in view (and a screen either side) are made, off the window's thread, and kept
// within a budget of bytes.
class Filmstrip : public QListView {
  Q_OBJECT

 public:
  // The box every thumbnail is fitted into.
  static constexpr int kThumbnailWidth = 80;
  static constexpr int kThumbnailHeight = 48;
  static constexpr std::size_t kDefaultBudgetBytes = std::size_t(32) << 20;

  explicit Filmstrip(QWidget* parent = nullptr);
  ~Filmstrip() override;

  // Shows the rows of `list` (one per frame) and shares its selection and current row.
  void follow(QAbstractItemView& list);
  // Where each frame's delays (as the file gives it and as played) are read for its caption.
  void setDelaySource(std::function<tindrel::FrameDelay(std::size_t)> delays);
  // Thumbnails of `file`'s frames on a `canvas`-sized picture from now on; those of the image
  // before are dropped and never arrive. Call before the rows change.
  void showFile(const tindrel::ImageFile& file, QSize canvas);

  // Asks for the thumbnails in view, then those a screen after and before; called by itself
  // (once per pass of the event loop) when the strip scrolls, resizes or gets new rows.
  void requestVisible();
  // The first and last frame in view; nothing for an empty strip.
  std::optional<std::pair<std::size_t, std::size_t>> visibleFrames();

  // The canvas fitted into the thumbnail box: every thumbnail's size; and a caption ("18 · 40 ms"
  // for frame 17).
  QSize thumbnailBox() const { return box_; }
  QString caption(std::size_t frame) const;
  // The thumbnail of `frame` when it has been made and is still kept, else nullptr.
  const QImage* thumbnail(std::size_t frame) { return cache_.find(frame); }

  // For tests: thumbnails made at once on the calling thread; the cache's budget.
  void makeOnCallingThread();
  void setBudget(std::size_t bytes) { cache_.setBudget(bytes); }
  const ThumbnailCache& cache() const { return cache_; }
  ThumbnailMaker& maker() { return *maker_; }

 signals:
  // A thumbnail of the shown image arrived and is drawn from now on.
  void thumbnailReady(std::size_t frame);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;

 private:
  void connectMaker();
  void takeThumbnail(std::size_t frame, const QImage& thumbnail);
  void scheduleRequest();

  std::unique_ptr<ThumbnailMaker> maker_;
  ThumbnailCache cache_{kDefaultBudgetBytes};
  std::function<tindrel::FrameDelay(std::size_t)> delayOf_;
  tindrel::ImageFile file_;
  QSize box_;
  bool requestQueued_ = false;
};
