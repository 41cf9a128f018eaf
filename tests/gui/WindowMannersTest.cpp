// The window behaves as good viewers do: a hint in the empty list, Tab leaving the file list,
// Shift+Home/End extending the selection, added rows in view, each GIF fitted at first and the
// preview's buttons off without a GIF.
#include <QDir>
#include <QLabel>
#include <QScrollBar>

#include "WindowFixture.h"
#include "window/common/MiddleElidedLabel.h"

namespace tindrel::test {
namespace {

using WindowManners = WindowTest;

// Pixels of the list's viewport that differ from its background.
int drawnPixels(QWidget& viewport) {
  // Pixel (1, 1) stands for the background, so whatever is drawn must leave that corner free. An
  // evenly filled viewport counts 0.
  const QImage shot = viewport.grab().toImage();
  const QRgb background = shot.pixel(1, 1);
  int drawn = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      drawn += shot.pixel(x, y) != background ? 1 : 0;
  return drawn;
}

TEST_F(WindowManners, TheEmptyListSaysWhatToDoAndAddedRowsAreScrolledIntoView) {
  form.show();
  EXPECT_EQ(FileListView::emptyHint(), QStringLiteral("Drop GIF files here or press Open"));
  EXPECT_GT(drawnPixels(*ui.ListView1->viewport()), 0) << "the hint is drawn";

  // These files are never written: adding a row needs only a path. Forty rows are more than the
  // list can show at its starting height, so the last one is visible only if the list scrolled.
  QStringList paths;
  for (int i = 0; i < 40; ++i)
    paths.append(dir.filePath(QStringLiteral("g%1.gif").arg(i)));
  openFiles(paths);
  const QRect last = ui.ListView1->visualRect(ui.ListView1->model()->index(39, 1));
  EXPECT_TRUE(ui.ListView1->viewport()->rect().intersects(last)) << "the last row added is seen";

  selectFileRows({0});
  // The rows below move up after each removal, so removing row 0 forty times empties the list, the
  // selected row first.
  for (int i = 0; i < 40; ++i)
    ui.ListView1->removeRow(0);
  EXPECT_GT(drawnPixels(*ui.ListView1->viewport()), 0) << "empty again: the hint again";
}

TEST_F(WindowManners, TabLeavesTheFileListAndShiftEndOrHomeExtendTheSelection) {
  showActive();
  openFiles({dir.filePath(QStringLiteral("a.gif")), dir.filePath(QStringLiteral("b.gif")),
             dir.filePath(QStringLiteral("c.gif")), dir.filePath(QStringLiteral("d.gif"))});
  ui.ListView1->setFocus();
  // Row 1 becomes the anchor from which both Shift steps extend.
  ui.ListView1->setCurrentCell(1, 1);
  QTest::keyClick(ui.ListView1, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(form.selectedFileRows(), (std::vector<int>{1, 2, 3}));
  QTest::keyClick(ui.ListView1, Qt::Key_Home, Qt::ShiftModifier);
  // The anchor stays at row 1 while the other end jumps from row 3 to row 0, so rows 2 and 3 drop
  // out instead of the selection growing to all four.
  EXPECT_EQ(form.selectedFileRows(), (std::vector<int>{0, 1}));
  QTest::keyClick(ui.ListView1, Qt::Key_End);
  EXPECT_EQ(form.selectedFileRows(), (std::vector<int>{3}));

  // A Qt table by default uses Tab to step through its cells, which would trap keyboard users in
  // the list; both focus and current row are checked.
  QTest::keyClick(ui.ListView1, Qt::Key_Tab);
  EXPECT_FALSE(ui.ListView1->hasFocus()) << "Tab moves on to the next control";
  EXPECT_EQ(ui.ListView1->currentRow(), 3) << "and walks no row";
}

TEST_F(WindowManners, EachGifStartsFittedAndThePreviewButtonsNeedAGif) {
  form.show();
  EXPECT_FALSE(ui.PreviewBar1->isEnabled());
  showGif(QStringLiteral("a.gif"), solidFramesGif(8, 8, {0, 1}));
  EXPECT_TRUE(ui.PreviewBar1->isEnabled());
  // Leaves the fitted state, which zoom() reports as 0, so the next GIF has something to reset.
  ui.Panel2->setZoom(8);
  showGif(QStringLiteral("b.gif"), solidFramesGif(8, 8, {2}));
  EXPECT_EQ(ui.Panel2->zoom(), 0) << "a new GIF is fitted, whatever the last one's zoom";
  EXPECT_TRUE(ui.PreviewBar1->findChild<QLabel*>(QStringLiteral("zoomLabel"))
                  ->text()
                  .startsWith(QStringLiteral("Fit ")));
}

TEST_F(WindowManners, TheCanvasOutlineShowsOnLightAndDarkBackgrounds) {
  form.show();
  showGif(QStringLiteral("a.gif"), solidFramesGif(8, 8, {0}));
  // The dark theme's canvas and text colours, and a light desktop's.
  const std::pair<QColor, QColor> themes[] = {{QColor(35, 37, 41), QColor(0xe8, 0xe3, 0xd3)},
                                              {QColor(240, 240, 240), QColor(0, 0, 0)}};
  for (const auto& [back, text] : themes) {
    SCOPED_TRACE(back.name().toStdString());
    QPalette palette = ui.Panel2->palette();
    palette.setColor(ui.Panel2->backgroundRole(), back);
    palette.setColor(ui.Panel2->foregroundRole(), text);
    // Mid is set close to the dark background: (38, 40, 44) against (35, 37, 41) differs by only 3
    // + 3 + 3 = 9. An outline drawn in Mid would therefore fail the dark case, though it would
    // pass the light one.
    palette.setColor(QPalette::Mid, QColor(38, 40, 44));
    ui.Panel2->setPalette(palette);
    const QImage shown = preview();
    // One pixel diagonally outside the frame's top left corner, where the outline runs; pixel (0,
    // 0) gives the surroundings it must stand out from.
    const QColor outline = shown.pixelColor(ui.Panel2->frameRect().topLeft() - QPoint(1, 1));
    const QColor around = shown.pixelColor(0, 0);
    const int contrast = std::abs(outline.red() - around.red()) +
                         std::abs(outline.green() - around.green()) +
                         std::abs(outline.blue() - around.blue());
    EXPECT_GE(contrast, 150) << "outline " << outline.name().toStdString();
  }
}

TEST_F(WindowManners, AtTheMinimumSizeALongPathLosesItsMiddleAndKeepsItsFileName) {
  form.show();
  form.resize(form.minimumSize());
  // 26 characters repeated 8 times give 208, too long for the label at the minimum width. Only the
  // folders are created, so clicking the row reports a missing file.
  const QString deep = QStringLiteral("a-rather-long-folder-name/").repeated(8);
  ASSERT_TRUE(QDir(dir.path()).mkpath(deep));
  const QString path = dir.filePath(deep + QStringLiteral("the-animation.gif"));
  openFiles({path});  // missing: the label names it
  selectFileRows({0});
  form.ListView1Click();
  auto* tips = childNamed<MiddleElidedLabel>(form, "lblSplitProgressGIFTips");
  // Delivers pending resize and layout events, so the label is measured at its final width.
  QApplication::sendPostedEvents();
  EXPECT_EQ(tips->text(), path + QStringLiteral(" does not exist")) << "the whole text is kept";
  const QString shown = tips->shownText();
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("the-animation.gif does not exist")));
  // Measured with the label's own font, so the check holds whichever font the machine has.
  EXPECT_LE(tips->fontMetrics().horizontalAdvance(shown), tips->contentsRect().width());
  EXPECT_LE(tips->height(), tips->fontMetrics().height() + 4) << "one line";

  // The status line is whole at the minimum width.
  showGif(QStringLiteral("b.gif"), solidFramesGif(4, 4, std::vector<std::uint8_t>(30, 1)));
  ui.ListBox1->setCurrentRow(17);
  QApplication::sendPostedEvents();
  QLabel* status = ui.PreviewBar1->timingLabel;
  EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->width())
      << status->text().toStdString();
}

}  // namespace
}  // namespace tindrel::test
