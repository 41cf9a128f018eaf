// What changed between frames: the difference view (D, the Diff button) draws the shown frame
// with the pixels changed from the frame before it in full colour and the rest dimmed; N and
// Shift+N jump to the next and previous frame whose change is big for this GIF, M to the frame
// with the largest change.
#include <QListWidget>
#include <QLocale>
#include <QShortcut>
#include <QToolButton>
#include <functional>
#include <optional>
#include <utility>

#include "app/Unit1.h"
#include "frames/ChangeView.h"
#include "frames/PreviewBar.h"
#include "frames/PreviewCanvas.h"

void TForm1::connectChangeCommands() {
  // The difference picture once it is there; the frame itself until then.
  Panel2->setFrameSource([this]() -> const tindrel::RgbaImage& {
    const tindrel::RgbaImage* difference = Changes1->on() ? Changes1->picture() : nullptr;
    return difference ? *difference : shownPicture();
  });
  connect(PreviewBar1->differenceButton, &QToolButton::toggled, this, [this](bool on) {
    Changes1->setOn(on);
    repaintPreview();
  });
  connect(Changes1, &ChangeView::pictured, Panel2, qOverload<>(&QWidget::update));
  connect(Changes1, &ChangeView::counted, this, [this] { showTiming(); });

  const auto jumpKey = [this](const QKeySequence& keys, const std::function<void()>& jump) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, jump);
  };
  // From the frame active when the counts are there: a GIF's first jump waits for its count.
  // With none left that way, the status line says so instead of nothing happening.
  for (const auto& [keys, step] : {std::pair(QKeySequence(Qt::Key_N), 1),
                                   std::pair(QKeySequence(Qt::SHIFT | Qt::Key_N), -1)}) {
    jumpKey(keys, [this, step = step] {
      Changes1->whenCounted([this, step] {
        const std::optional<std::size_t> next = Changes1->nextBigChange(shown_->index(), step);
        if (next || FrameCount == 0) {
          jumpToFrame(next);
          return;
        }
        PreviewBar1->setTimingText(
            QStringLiteral("No big change %1 frame %2")
                .arg(step > 0 ? QStringLiteral("after") : QStringLiteral("before"))
                .arg(shown_->index() + 1));
      });
    });
  }
  jumpKey(QKeySequence(Qt::Key_M),
          [this] { Changes1->whenCounted([this] { jumpToFrame(Changes1->largestChange()); }); });
}

void TForm1::jumpToFrame(std::optional<std::size_t> frame) {
  if (frame && *frame < std::size_t(ListBox1->count()))
    ListBox1->setCurrentRow(int(*frame));  // selects it alone and shows it, as a click does
}

QString TForm1::changeStatus() const {
  if (!Changes1->on() || FrameCount == 0)
    return {};
  const std::size_t frame = shown_->pictureIndex();
  if (frame == 0)
    return QStringLiteral("no frame before");
  const std::optional<std::uint64_t> changed = Changes1->countOf(frame);
  if (!changed)
    return QStringLiteral("counting changes\u2026");
  return QStringLiteral("%1 px changed").arg(QLocale().toString(qulonglong(*changed)));
}
