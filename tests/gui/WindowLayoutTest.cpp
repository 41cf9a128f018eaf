// The main window as it starts: empty state, where every control sits (also after a resize),
// and the theme and icon that come from the resources.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>

#include "WindowFixture.h"
#include "support/GifBuilder.h"
#include "window/about/ClickableLabel.h"
#include "window/app/Theme.h"
#include "window/common/MiddleElidedLabel.h"
#include "window/frames/PreviewBar.h"
#include "window/frames/PreviewCanvas.h"

namespace tindrel::test {
namespace {

using WindowStart = WindowTest;

TEST_F(WindowStart, ShowsNoFrameAndNoCountBeforeTheFirstGif) {
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Tindrel"));
  EXPECT_EQ(form.size(), QSize(616, 496));
  EXPECT_FALSE(form.windowIcon().isNull());

  EXPECT_EQ(ui.Label1->text(), QString());
  EXPECT_EQ(form.FrameCount, 0u);
  EXPECT_EQ(form.CurrentImage.frameCount(), 0u);
  EXPECT_EQ(ui.ListBox1->count(), 0);
  EXPECT_EQ(ui.ListView1->rowCount(), 0);
  EXPECT_FALSE(ui.ListView1->showGrid()) << "grid lines come with the first added file";

  const QImage blank = preview();
  const QRgb background = blank.pixel(0, 0);
  for (int y = 0; y < blank.height(); y += 7)
    for (int x = 0; x < blank.width(); x += 7)
      ASSERT_EQ(blank.pixel(x, y), background) << "drawn at " << x << "," << y;
  EXPECT_TRUE(dialogs.calls.empty());
}

// Every visible control lies inside its parent, and no two siblings overlap.
void expectNothingOverlapsOrIsCut(QWidget& window) {
  for (QWidget* parent : window.findChildren<QWidget*>()) {
    if (!parent->isVisible() || parent->inherits("QAbstractScrollArea"))
      continue;
    std::vector<QWidget*> controls;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isVisible() && !child->isWindow())
        controls.push_back(child);
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const QRect place = controls[i]->geometry();
      const std::string name = controls[i]->objectName().toStdString();
      EXPECT_TRUE(parent->rect().contains(place)) << name << " is cut";
      // The buttons' sizes are fixed by design; laid-out controls must keep their least width.
      if (!controls[i]->inherits("QPushButton")) {
        EXPECT_GE(place.width(), controls[i]->minimumSizeHint().width()) << name << " is squeezed";
      }
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        EXPECT_FALSE(place.intersects(controls[j]->geometry()))
            << name << " overlaps " << controls[j]->objectName().toStdString();
      }
    }
  }
}

// Each control starts right of where the one before it ends.
void expectLeftToRight(const std::vector<QWidget*>& controls) {
  for (std::size_t i = 1; i < controls.size(); ++i) {
    EXPECT_LT(controls[i - 1]->geometry().right(), controls[i]->geometry().left())
        << controls[i - 1]->objectName().toStdString() << " before "
        << controls[i]->objectName().toStdString();
  }
}

// Where `control` is in the window's coordinates.
QRect placeIn(const QWidget& window, const QWidget& control) {
  return {control.mapTo(&window, QPoint(0, 0)), control.size()};
}

// Bands that fill the window's width, each starting where the one above ends (or a splitter's
// handle below it, for those in `afterHandle`).
void expectStackedFullWidth(const std::vector<QRect>& bands,
                            QSize client,
                            std::size_t afterHandle,
                            int handle) {
  for (std::size_t i = 0; i < bands.size(); ++i) {
    EXPECT_EQ(bands[i].left(), 0) << "band " << i;
    EXPECT_EQ(bands[i].right(), client.width() - 1) << "band " << i;
    if (i > 0) {
      EXPECT_EQ(bands[i].top(), bands[i - 1].bottom() + 1 + (i == afterHandle ? handle : 0))
          << "band " << i;
    }
  }
  EXPECT_EQ(bands.front().top(), 0);
  EXPECT_EQ(bands.back().bottom(), client.height() - 1);
}

TEST_F(WindowStart, ControlsKeepTheirPlacesWhenTheWindowIsResized) {
  form.show();
  const QSize first(616, 496);
  int firstFilesHeight = 0;
  int firstPreviewHeight = 0;
  const auto* splitter = childNamed<QSplitter>(form, "Splitter1");
  for (QSize client : {first, QSize(1000, 720), QSize(640, 430)}) {
    form.resize(client);
    QApplication::sendPostedEvents();
    SCOPED_TRACE(std::to_string(client.width()) + "x" + std::to_string(client.height()));
    expectNothingOverlapsOrIsCut(form);

    // Top to bottom: file list, batch panel, (the splitter's handle), frame list beside the
    // preview, bottom bar.
    const QRect files = placeIn(form, *ui.ListView1);
    const QRect batch = placeIn(form, *ui.Panel3);
    const QRect frames = placeIn(form, *ui.ListBox1);
    const QRect area = placeIn(form, *ui.PreviewArea);
    const QRect strip = placeIn(form, *ui.PreviewBar1);
    const QRect film = placeIn(form, *childNamed<QWidget>(form, "Filmstrip1"));
    const QRect bar = placeIn(form, *ui.Panel1);
    expectStackedFullWidth({files, batch, frames.united(strip), bar}, client, 2,
                           splitter->handleWidth());
    EXPECT_EQ(batch.height(), 33) << "only its buttons while it has nothing to tell";
    EXPECT_EQ(bar.height(), 40);
    // The file list keeps its height; every pixel more goes to the frames.
    if (client == first) {
      firstFilesHeight = files.height();
      firstPreviewHeight = area.height();
      EXPECT_GE(files.height(), 100) << "five rows";
    } else {
      EXPECT_EQ(files.height(), firstFilesHeight);
      if (client.height() > first.height()) {
        EXPECT_EQ(area.height() - firstPreviewHeight, client.height() - first.height());
      }
    }

    // The frame list down the left, the preview and the filmstrip (past the splitter's handle)
    // right of it, and the strip under both filling the rest.
    EXPECT_EQ(frames.width(), 89);
    EXPECT_EQ(area.top(), frames.top());
    EXPECT_EQ(area.left(), frames.right() + 1);
    EXPECT_EQ(strip.left(), area.left());
    EXPECT_EQ(film.left(),
              area.right() + 1 + childNamed<QSplitter>(form, "Splitter2")->handleWidth());
    EXPECT_EQ(film.top(), area.top());
    EXPECT_EQ(film.bottom(), area.bottom());
    EXPECT_EQ(strip.right(), film.right());
    EXPECT_EQ(strip.top(), area.bottom() + 1);
    EXPECT_EQ(strip.bottom(), frames.bottom());
    EXPECT_EQ(ui.Panel2->size(), ui.PreviewArea->size()) << "fitted: the preview fills its area";

    // Batch panel: the row of buttons at fixed spots.
    const std::vector<QPushButton*> row = {ui.Open, ui.Button7, ui.Button4, ui.Button5, ui.Button8};
    const int lefts[] = {24, 137, 251, 364, 478};
    for (std::size_t i = 0; i < row.size(); ++i)
      EXPECT_EQ(row[i]->geometry(), QRect(lefts[i], 4, 105, 25)) << row[i]->text().toStdString();

    // Bottom bar: the two save buttons and the menu picture at fixed spots, the frame count at
    // its right end.
    EXPECT_EQ(ui.Button2->geometry(), QRect(4, 6, 127, 25));
    EXPECT_EQ(ui.Button3->geometry(), QRect(137, 6, 96, 25));
    EXPECT_EQ(ui.ImgList->geometry(), QRect(251, 9, 19, 19));
    const QRect count = ui.Label1->geometry();
    EXPECT_EQ(count.width(), 215);
    EXPECT_LE(bar.width() - 1 - count.right(), 4) << "along the bar's right end";
    expectLeftToRight({ui.Button2, ui.Button3, ui.ImgList, ui.Label1});
  }
}

const QString kLongLine = QString::fromUtf8(
    "Frame 1 of 3000 read, file ends early · 100 ms* · a long reason that goes on and on · "
    "split file 0.png");

// Drawn with its start and its end, the middle left out.
void expectMiddleElided(QLabel* label) {
  auto* line = qobject_cast<MiddleElidedLabel*>(label);
  ASSERT_NE(line, nullptr) << label->objectName().toStdString();
  const QString shown = line->shownText();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Frame 1 of 3000"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("split file 0.png"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
}

// While a split runs, and while its texts stay, the batch panel has its full room: the buttons
// at their places, the two progress lines along its bottom, per-frame above per-file. The
// file list gives that room, so the preview stays where it is.
TEST_F(WindowStart, TheBatchPanelTakesItsRoomOnlyWhileItHasSomethingToTell) {
  form.show();
  form.work().setLockstep(true);
  QApplication::sendPostedEvents();
  const QRect preview = placeIn(form, *ui.PreviewArea);
  const int files = ui.ListView1->height();
  const QString out = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  openFiles({writeFile(QStringLiteral("a.gif"), solidFramesGif(4, 4, {0, 1}))});
  std::vector<int> heightsWhileSplitting;
  AtReport during(
      form.work(), [] { return true; },
      [&] { heightsWhileSplitting.push_back(ui.Panel3->height()); });
  splitRowsInto({0}, out);
  ASSERT_TRUE(during.ran);
  EXPECT_EQ(heightsWhileSplitting, std::vector<int>{92});
  QApplication::sendPostedEvents();
  EXPECT_EQ(ui.Panel3->height(), 92) << "the split's texts stay after it";
  const std::vector<QPushButton*> row = {ui.Open, ui.Button7, ui.Button4, ui.Button5, ui.Button8};
  const int lefts[] = {24, 137, 251, 364, 478};
  for (std::size_t i = 0; i < row.size(); ++i)
    EXPECT_EQ(row[i]->geometry(), QRect(lefts[i], 21, 105, 25)) << row[i]->text().toStdString();
  const QRect frameTip = ui.lblSplitProgressFrameTips->geometry();
  const QRect gifTip = ui.lblSplitProgressGIFTips->geometry();
  for (const QRect& tip : {frameTip, gifTip}) {
    EXPECT_EQ(tip.height(), 14);
    EXPECT_GT(tip.top(), ui.Open->geometry().bottom()) << "below the buttons";
  }
  EXPECT_LT(frameTip.bottom(), gifTip.top());
  EXPECT_LE(ui.Panel3->height() - 1 - gifTip.bottom(), 4) << "the per-file line along the bottom";
  for (QLabel* line : {ui.lblSplitProgressFrameTips, ui.lblSplitProgressGIFTips}) {
    const QString was = line->text();
    line->setText(kLongLine + kLongLine);
    expectMiddleElided(line);
    line->setText(was);
  }
  EXPECT_EQ(ui.ListView1->height(), files - (92 - 33));
  EXPECT_EQ(placeIn(form, *ui.PreviewArea), preview) << "the preview never jumps";

  // A click on a GIF clears the last run's texts: the panel gives its room back.
  selectFileRows({0});
  form.ListView1Click();
  QApplication::sendPostedEvents();
  EXPECT_EQ(ui.Panel3->height(), 33);
  EXPECT_EQ(ui.ListView1->height(), files);
}

// The preview as a viewer gives it: far more than the 396 x 178 of the first layout at the
// first size (390 x 102 at the smallest); the filmstrip can be dragged shut for more.
TEST_F(WindowStart, TheFrameGetsTheRoomAndTheFilmstripFolds) {
  form.show();
  QApplication::sendPostedEvents();
  EXPECT_GE(ui.PreviewArea->height(), 280);
  EXPECT_GE(ui.PreviewArea->width(), 390);
  form.resize(form.minimumSize());
  QApplication::sendPostedEvents();
  EXPECT_GE(ui.PreviewArea->height(), 200);

  // A long status line loses its middle, never both ends.
  ui.PreviewBar1->setTimingText(kLongLine);
  expectMiddleElided(ui.PreviewBar1->timingLabel);

  auto* beside = childNamed<QSplitter>(form, "Splitter2");
  const int width = ui.PreviewArea->width();
  beside->setSizes({beside->width(), 0});
  QApplication::sendPostedEvents();
  EXPECT_EQ(beside->sizes().at(1), 0) << "folded";
  EXPECT_GT(ui.PreviewArea->width(), width + 60);
}

// The zoom label says the scale the frame is drawn at, after any zoom; nothing without a GIF.
TEST_F(WindowStart, TheZoomLabelTellsTheTrueScale) {
  form.show();
  QApplication::sendPostedEvents();
  EXPECT_EQ(ui.PreviewBar1->zoomLabel->text(), QString()) << "no GIF, no scale";
  showGif(QStringLiteral("big.gif"), solidFramesGif(997, 613, {0}));
  QApplication::sendPostedEvents();
  const auto fitted = [this] {
    return QStringLiteral("Fit %1 %").arg(qRound(100.0 * ui.Panel2->frameRect().width() / 997));
  };
  EXPECT_EQ(ui.PreviewBar1->zoomLabel->text(), fitted());
  for (int zoom : {2, 3}) {
    ui.Panel2->setZoom(zoom);
    QApplication::sendPostedEvents();
    EXPECT_EQ(ui.PreviewBar1->zoomLabel->text(), QStringLiteral("%1 %").arg(100 * zoom));
  }
  ui.Panel2->setZoom(0);
  QApplication::sendPostedEvents();
  EXPECT_EQ(ui.PreviewBar1->zoomLabel->text(), fitted()) << "after the scroll bars went";
}

TEST_F(WindowStart, AtItsMinimumSizeNothingOverlapsOrIsCut) {
  form.show();
  form.resize(100, 100);
  QApplication::sendPostedEvents();
  EXPECT_EQ(form.size(), form.minimumSize());
  expectNothingOverlapsOrIsCut(form);
}

TEST_F(WindowStart, ListsAndLabelsAreSetUpAsUsersExpect) {
  QTableWidget* files = ui.ListView1;
  EXPECT_TRUE(files->isColumnHidden(0));
  form.show();
  EXPECT_EQ(files->columnWidth(1), files->viewport()->width()) << "Path fills the list";
  EXPECT_EQ(files->textElideMode(), Qt::ElideMiddle);
  EXPECT_EQ(files->horizontalHeaderItem(1)->text(), QStringLiteral("Path"));
  EXPECT_EQ(files->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(files->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(files->editTriggers(), QAbstractItemView::NoEditTriggers);

  EXPECT_EQ(ui.ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
  ui.ListBox1->addItems({QStringLiteral(" 1 "), QStringLiteral(" 2 ")});
  form.show();
  EXPECT_EQ(ui.ListBox1->visualItemRect(ui.ListBox1->item(1)).height(), 13);

  for (QLabel* label : form.findChildren<QLabel*>()) {
    if (label != ui.ImgList) {
      EXPECT_EQ(label->alignment(), Qt::AlignCenter) << label->objectName().toStdString();
    }
  }

  QStringList entries;
  for (const QAction* action : ui.PopupMenu1->actions())
    entries.append(action->text());
  EXPECT_EQ(entries,
            (QStringList{QStringLiteral("Online Help"), QStringLiteral("Check For Update"),
                         QStringLiteral("About"), QString(), QStringLiteral("Export Frames\u2026"),
                         QStringLiteral("Split Results\u2026")}));
  EXPECT_EQ(ui.PopupMenu1->actions().at(0), ui.OnlineHelp1);
  EXPECT_EQ(ui.PopupMenu1->actions().at(2), ui.About1);
}

TEST(WindowTheme, GoldenGraphiteComesFromTheResources) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  const QPalette before = QApplication::palette();
  QString reason;
  ASSERT_TRUE(applyTheme(*app, &reason)) << reason.toStdString();
  EXPECT_TRUE(reason.isEmpty());
  EXPECT_TRUE(app->styleSheet().contains(QStringLiteral("QPushButton")));
  // Graphite: a dark window with light text.
  EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
  EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightness(), 180);

  app->setStyleSheet(QString());
  QApplication::setPalette(before);
}

}  // namespace
}  // namespace tindrel::test
