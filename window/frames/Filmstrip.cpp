/*
 * Shows the frames of an image as a column of thumbnails and fetches only those near the view. A
 * scroll, a resize or new rows queue one request, which works out the rows in view and asks the
 * maker for the thumbnails the cache lacks. Each finished one comes back as a signal, goes into
 * the cache and repaints its row. The delegate only reads that cache, so painting never waits for
 * a thumbnail. Frame numbers and row numbers are the same thing throughout.
 */
#include "frames/Filmstrip.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <vector>

#include "frames/Checkerboard.h"
#include "frames/FrameTiming.h"

namespace {

constexpr int kPadding = 2;
// The widest caption a strip of up to 99999 frames needs, delays up to 99990 ms.
const QString kWidestCaption = QStringLiteral("99999 \u00b7 99990 ms");

// Draws a frame's thumbnail (a blank box until it is made) over its caption.
class ThumbnailDelegate : public QStyledItemDelegate {
 public:
  explicit ThumbnailDelegate(Filmstrip& strip) : QStyledItemDelegate(&strip), strip_(strip) {}

  // One size for every row, as uniform item sizes need. The height holds three paddings: above the
  // picture, between picture and caption, and below the caption.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    const QFontMetrics metrics(option.font);
    return {std::max(Filmstrip::kThumbnailWidth, metrics.horizontalAdvance(kWidestCaption)) +
                2 * kPadding,
            Filmstrip::kThumbnailHeight + metrics.height() + 3 * kPadding};
  }

  void paint(QPainter* painter,
             const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // A copy, because the option is const and the style must draw the selection and hover panel
    // without the item's own text.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    item.text.clear();  // the caption below is the strip's own
    const QWidget* view = item.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, view);

    const auto frame = std::size_t(index.row());
    const QRect cell = option.rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QSize box = strip_.thumbnailBox();
    // Centres the box in the picture area: a 400 by 100 canvas has an 80 by 20 box, which starts
    // (48 - 20) / 2 = 14 pixels down.
    const QRect boxRect(cell.left() + (cell.width() - box.width()) / 2,
                        cell.top() + (Filmstrip::kThumbnailHeight - box.height()) / 2, box.width(),
                        box.height());
    if (const QImage* picture = strip_.thumbnail(frame)) {
      QRect placed(QPoint(), picture->size());
      placed.moveCenter(boxRect.center());
      // Transparent pixels over the checkerboard, as in the preview.
      painter->setBrushOrigin(placed.topLeft());
      painter->fillRect(placed, checkerboard(4));
      painter->drawImage(placed.topLeft(), *picture);
    } else {
      painter->fillRect(boxRect, option.palette.color(QPalette::Midlight));
    }
    const int textTop = cell.top() + Filmstrip::kThumbnailHeight + kPadding;
    // QRect's bottom() is the last row inside the rectangle, hence the 1 added to get the full
    // height.
    const QRect text(cell.left(), textTop, cell.width(), cell.bottom() + 1 - textTop);
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(
        text, Qt::AlignHCenter | Qt::AlignTop,
        option.fontMetrics.elidedText(strip_.caption(frame), Qt::ElideRight, text.width()));
  }

 private:
  Filmstrip& strip_;
};

}  // namespace

Filmstrip::Filmstrip(QWidget* parent)
    : QListView(parent), maker_(std::make_unique<ThumbnailMaker>()) {
  setViewMode(QListView::ListMode);
  setFlow(QListView::TopToBottom);
  setWrapping(false);
  setUniformItemSizes(true);  // the layout never asks every row for its size
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);  // the strip keeps one width
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setItemDelegate(new ThumbnailDelegate(*this));
  connectMaker();
  showFile(tindrel::ImageFile(), QSize());
}

Filmstrip::~Filmstrip() = default;

void Filmstrip::connectMaker() {
  connect(maker_.get(), &ThumbnailMaker::made, this, &Filmstrip::takeThumbnail);
}

// The old maker takes its connection with it, so the new one needs the current file and box as
// well as a connection of its own.
void Filmstrip::makeOnCallingThread() {
  maker_ = std::make_unique<ThumbnailMaker>(ThumbnailMaker::CallingThreadOnly{});
  maker_->setFile(file_, box_);
  connectMaker();
}

void Filmstrip::follow(QAbstractItemView& list) {
  setModel(list.model());
  // setModel has just given this view a selection model of its own. The view does not delete it
  // when another takes its place, so it is held here and deleted after the swap. The model has to
  // be set first, as a selection model must belong to the view's model.
  QItemSelectionModel* own = selectionModel();
  setSelectionModel(list.selectionModel());
  own->deleteLater();
}

void Filmstrip::setDelaySource(std::function<tindrel::FrameDelay(std::size_t)> delays) {
  delayOf_ = std::move(delays);
}

void Filmstrip::showFile(const tindrel::ImageFile& file, QSize canvas) {
  file_ = file;
  const QSize box(kThumbnailWidth, kThumbnailHeight);
  // At least one pixel each way: a 10000 by 10 canvas would scale to 80 by 0. An empty canvas
  // takes the whole box.
  box_ = canvas.isEmpty() ? box : canvas.scaled(box, Qt::KeepAspectRatio).expandedTo({1, 1});
  // Thumbnails are kept by frame number alone, so the previous image's would pass for this one's.
  cache_.clear();
  maker_->setFile(file, box_);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  setFixedWidth(itemDelegate()->sizeHint(option, {}).width() + 2 * frameWidth() +
                style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

QString Filmstrip::caption(std::size_t frame) const {
  return QStringLiteral("%1 \u00b7 %2")
      .arg(frame + 1)
      .arg(tindrel::delayText(delayOf_ ? delayOf_(frame) : 0));
}

std::optional<std::pair<std::size_t, std::size_t>> Filmstrip::visibleFrames() {
  const int rows = model() ? model()->rowCount() : 0;
  if (rows == 0)
    return std::nullopt;
  // Runs a layout still waiting in the view, without which the rectangles below could be those of
  // the old rows.
  executeDelayedItemsLayout();
  const QRect first = rectForIndex(model()->index(0, 0));
  // Measured from one row's top to the next, so any spacing counts; a single row has only its own
  // height to go by.
  const int stride =
      rows > 1 ? rectForIndex(model()->index(1, 0)).top() - first.top() : first.height();
  if (stride <= 0)
    return std::nullopt;
  const int top = verticalOffset() - first.top();
  const int bottom = top + viewport()->height() - 1;
  // With rows 70 pixels apart, an offset of 200 and a viewport 300 high, top is 200 and bottom
  // 499, so frames 200 / 70 = 2 to 499 / 70 = 7 are in view. The clamp covers a list shorter than
  // the viewport.
  const auto from = std::size_t(std::clamp(top / stride, 0, rows - 1));
  const auto to = std::size_t(std::clamp(bottom / stride, 0, rows - 1));
  return std::pair(from, to);
}

void Filmstrip::requestVisible() {
  const auto shown = visibleFrames();
  std::vector<std::size_t> wanted;
  if (shown) {
    const auto [from, to] = *shown;
    const std::size_t rows = std::size_t(model()->rowCount());
    const std::size_t screen = to - from + 1;
    // Frames either side only as far as the budget holds them beside those in view, so what
    // arrives for them never pushes out a thumbnail on screen.
    const std::size_t fits = cache_.budget() / (std::size_t(box_.width()) * box_.height() * 4);
    // If the budget holds 10 thumbnails and 6 are in view, (10 - 6) / 2 = 2 are asked for on
    // either side. With no room to spare the span is 0; with plenty it stops at one screen.
    const std::size_t span = std::min(screen, fits > screen ? (fits - screen) / 2 : 0);
    auto want = [&](std::size_t frame) {
      if (!cache_.contains(frame))
        wanted.push_back(frame);
    };
    for (std::size_t frame = from; frame <= to; ++frame) {
      cache_.find(frame);  // those in view are the last to go
      want(frame);
    }
    for (std::size_t frame = to + 1; frame < rows && frame <= to + span; ++frame)
      want(frame);
    // Nearest first, going up. Testing back against from keeps the unsigned subtraction from
    // wrapping below frame 0.
    for (std::size_t back = 1; back <= span && back <= from; ++back)
      want(from - back);
  }
  maker_->request(std::move(wanted));  // also drops a list made for an earlier view
}

void Filmstrip::takeThumbnail(std::size_t frame, const QImage& thumbnail) {
  // A frame number past the present rows has no cell to repaint and is dropped.
  if (!model() || frame >= std::size_t(model()->rowCount()))
    return;
  cache_.insert(frame, thumbnail);
  update(model()->index(int(frame), 0));
  emit thumbnailReady(frame);
}

// Many scroll steps in one pass of the event loop end in a single request, made once the view has
// settled.
void Filmstrip::scheduleRequest() {
  if (requestQueued_)
    return;
  requestQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the request, so that a scroll or resize set off by its layout can queue
        // another.
        requestQueued_ = false;
        requestVisible();
      },
      Qt::QueuedConnection);
}

void Filmstrip::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  scheduleRequest();
}

void Filmstrip::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  scheduleRequest();
}

void Filmstrip::rowsInserted(const QModelIndex& parent, int start, int end) {
  QListView::rowsInserted(parent, start, end);
  scheduleRequest();
}
