// Clicking a GIF row loads it; the frame list and the preview follow the chosen frame.
#include <QApplication>
#include <QLabel>

#include "WindowFixture.h"
#include "window/frames/PreviewRect.h"

namespace tindrel::test {
namespace {

// Frame colours of the 3-frame test GIF: red, green, blue.
const std::vector<std::uint8_t> kThreeFrames = {0, 1, 2};

// These tests work through the form's own handlers and then read back labels, list rows and a
// rendered preview. The GIFs hold frames of one solid palette colour, so a single sampled pixel
// tells which frame is on screen: testColour(i) is the colour of palette index i.
class PreviewFrames : public WindowTest {
 protected:
  // Adds `path` as the only row and clicks it.
  void clickRowOf(const QString& path) {
    // Emptying the table first puts the new file at row 0, whatever an earlier call in the same
    // test left there, so selecting row 0 below picks this file.
    ui.ListView1->setRowCount(0);
    openFiles({path});
    selectFileRows({0});
    form.ListView1Click();
  }

  // Samples the middle of the rendered preview, which a centred picture covers. With no frame
  // loaded the same pixel shows the background, and a test below relies on that.
  QColor previewCentre() {
    const QImage shown = preview();
    return shown.pixelColor(shown.rect().center());
  }
};

TEST_F(PreviewFrames, ClickingAGifListsOneNumberedItemPerFrame) {
  struct Case {
    std::vector<std::uint8_t> frames;
    QStringList items;
    QString total;
  };
  const Case cases[] = {
      {{3}, {QStringLiteral(" 1 ")}, QStringLiteral("Total 1 Frames")},
      {kThreeFrames,
       {QStringLiteral(" 1 "), QStringLiteral(" 2 "), QStringLiteral(" 3 ")},
       QStringLiteral("Total 3 Frames")},
  };
  // Both cases run in one window, so the second also checks that the items and total of the first
  // are replaced, not added to.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total.toStdString());
    clickRowOf(writeFile(c.total + QStringLiteral(".gif"), solidFramesGif(8, 6, c.frames)));
    EXPECT_EQ(ui.Label1->text(), c.total);
    EXPECT_EQ(frameItems(), c.items);
    EXPECT_EQ(form.FrameCount, c.frames.size());
    EXPECT_EQ(ui.ListBox1->currentRow(), 0) << "the list marks the frame shown";
    // Row 0 is the current row but is not selected: loading a GIF marks the shown frame without
    // choosing it for the user.
    EXPECT_TRUE(form.selectedFrameRows().empty());
    EXPECT_EQ(form.CurrentImage.activeFrameIndex(), 0u);
    EXPECT_EQ(previewCentre(), testColour(c.frames[0]));
  }
  // openFiles asks the Open dialog once per case, so two recorded calls mean that loading raised
  // no message of its own.
  EXPECT_TRUE(dialogs.calls.size() == 2) << "only the two Open dialogs";
}

TEST_F(PreviewFrames, ClickingAnItemShowsItsFrame) {
  form.show();
  clickRowOf(writeFile(QStringLiteral("three.gif"), solidFramesGif(8, 6, kThreeFrames)));
  // visualItemRect answers in viewport coordinates, which is why the click goes to the viewport
  // and not to the list itself. The window is shown first so that the items have been laid out.
  const QRect second = ui.ListBox1->visualItemRect(ui.ListBox1->item(1));
  QTest::mouseClick(ui.ListBox1->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(ui.ListBox1->currentRow(), 1);
  EXPECT_EQ(form.CurrentFrameIndex, 1u);
  EXPECT_EQ(form.CurrentImage.activeFrameIndex(), 1u);
  EXPECT_EQ(previewCentre(), testColour(1));
}

TEST_F(PreviewFrames, KeyboardMovesTheFrameAndTheFocusedItemWinsOverTheSelection) {
  showActive();
  clickRowOf(writeFile(QStringLiteral("three.gif"), solidFramesGif(8, 6, kThreeFrames)));
  ui.ListBox1->setFocus();
  ui.ListBox1->setCurrentRow(0);
  QTest::keyClick(ui.ListBox1, Qt::Key_Down);
  EXPECT_EQ(form.CurrentImage.activeFrameIndex(), 1u);
  EXPECT_EQ(previewCentre(), testColour(1));

  // Shift+Down selects ' 2 ' and ' 3 '; the focus is on ' 3 '.
  QTest::keyClick(ui.ListBox1, Qt::Key_Down, Qt::ShiftModifier);
  // Down made row 1 the anchor and Shift+Down extended the selection to row 2. The current row is
  // now 2 while the first selected row is 1, so the checks below tell the two apart: the preview
  // must follow the current row.
  EXPECT_EQ(form.selectedFrameRows(), (std::vector<int>{1, 2}));
  EXPECT_EQ(form.CurrentFrameIndex, 2u);
  EXPECT_EQ(previewCentre(), testColour(2));

  QTest::keyClick(ui.ListBox1, Qt::Key_Home);
  EXPECT_EQ(form.CurrentImage.activeFrameIndex(), 0u);
  EXPECT_EQ(previewCentre(), testColour(0));
}

TEST_F(PreviewFrames, TheFirstSelectedRowInListOrderIsLoaded) {
  const QString red = writeFile(QStringLiteral("red.gif"), solidFramesGif(4, 4, {0}));
  const QString blue = writeFile(QStringLiteral("blue.gif"), solidFramesGif(4, 4, {2, 2}));
  openFiles({red, blue, red});
  // Row 2 is named before row 1 to show that the order of picking does not matter. Row 1 is
  // blue.gif with two frames and red.gif has one, so the total alone tells which file was loaded.
  selectFileRows({2, 1});
  form.ListView1Click();
  EXPECT_EQ(ui.Label1->text(), QStringLiteral("Total 2 Frames"));
  EXPECT_EQ(previewCentre(), testColour(2));

  ui.ListView1->clearSelection();
  form.ListView1Click();
  EXPECT_EQ(ui.Label1->text(), QStringLiteral("Total 2 Frames")) << "no row: nothing happens";
}

TEST_F(PreviewFrames, ADeletedFileIsReportedAndTheShownGifStays) {
  clickRowOf(writeFile(QStringLiteral("three.gif"), solidFramesGif(8, 6, kThreeFrames)));
  // Leaves frame 0, so a reload or a reset of the shown GIF would be noticed in the frame index
  // and the picture.
  ui.ListBox1->setCurrentRow(2);
  const QImage before = preview();

  const QString gone = writeFile(QStringLiteral("gone.gif"), solidFramesGif(8, 6, {0}));
  openFiles({gone});
  // The file has to exist while it is being added and be gone by the time its row is clicked; it
  // sits at row 1 because three.gif still holds row 0.
  ASSERT_TRUE(QFile::remove(gone));
  selectFileRows({1});
  form.ListView1Click();

  EXPECT_EQ(ui.lblSplitProgressGIFTips->text(), gone + QStringLiteral(" does not exist"));
  EXPECT_EQ(ui.Label1->text(), QStringLiteral("Total 3 Frames"));
  EXPECT_EQ(frameItems().size(), 3);
  EXPECT_EQ(form.CurrentImage.activeFrameIndex(), 2u);
  EXPECT_EQ(preview(), before);
}

TEST_F(PreviewFrames, AFileThatIsNoImageShowsZeroFramesAndDrawsNothing) {
  clickRowOf(writeFile(QStringLiteral("three.gif"), solidFramesGif(8, 6, kThreeFrames)));
  // Makes sure a picture was on screen first; otherwise finding only background at the end would
  // prove nothing.
  ASSERT_EQ(previewCentre(), testColour(0));

  ui.lblSplitProgressFrameTips->setText(QStringLiteral("12/12Frame"));  // a run's old text
  // The name ends in .gif but the bytes do not start with a GIF signature, so the content decides
  // and not the extension.
  const QString notes =
      writeFile(QStringLiteral("notes.gif"), {'n', 'o', 't', ' ', 'a', ' ', 'G', 'I', 'F'});
  clickRowOf(notes);
  EXPECT_EQ(ui.Label1->text(), QStringLiteral("Total 0 Frames"));
  EXPECT_EQ(ui.lblSplitProgressFrameTips->text(), QString()) << "stale text goes";
  EXPECT_EQ(ui.lblSplitProgressGIFTips->text(), notes + QStringLiteral(": not a GIF file"));
  EXPECT_EQ(form.FrameCount, 0u);
  EXPECT_TRUE(frameItems().isEmpty());
  const QImage shown = preview();
  EXPECT_EQ(previewCentre(), shown.pixelColor(0, 0)) << "only the background is left";
  EXPECT_EQ(dialogs.calls.size(), 2u) << "no message for a file that is no image";
}

TEST_F(PreviewFrames, TheFrameIsDrawnUniformlyFittedInsideAnOutline) {
  form.show();
  form.resize(400, 400);
  // Delivers the pending layout events, so that the panel has its final size before it is read;
  // the cases and the expected rectangles are derived from that size.
  QApplication::sendPostedEvents();
  const QSize area = ui.Panel2->size();
  struct Case {
    const char* what;
    QSize gif;
  };
  const Case cases[] = {
      {"smaller: own size, centred", {31, 17}},
      {"wider: scaled down keeping its aspect", {area.width() * 2 + 6, 20}},
      {"taller: scaled down keeping its aspect", {40, area.height() + 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clickRowOf(writeFile(
        QStringLiteral("picture.gif"),
        solidFramesGif(std::uint16_t(c.gif.width()), std::uint16_t(c.gif.height()), {3})));
    // The expected place comes from previewRect, and the pixels are then checked against it.
    // QRect's bottomRight is the last pixel inside: a 31 x 17 picture ends at topLeft + (30, 16),
    // so both corners must have the frame's colour.
    const QRect drawn = previewRect(QRect(QPoint(), area), c.gif);
    const QImage shown = preview();
    const QColor background = shown.pixelColor(0, 0);
    ASSERT_NE(background, testColour(3));
    for (QPoint corner : {drawn.topLeft(), drawn.bottomRight()})
      EXPECT_EQ(shown.pixelColor(corner), testColour(3)) << corner.x() << "," << corner.y();
    const QRgb outline = ui.Panel2->outlineColour().rgba();
    // One pixel diagonally beyond a corner lies the outline and two pixels beyond it the
    // background, so the outline is exactly one pixel wide there.
    for (QPoint step : {QPoint(1, 1), QPoint(2, 2)}) {
      for (QPoint outside : {drawn.topLeft() - step, drawn.bottomRight() + step}) {
        // A picture scaled to the panel's full width or height can leave no room beyond its
        // corner, and such points are skipped.
        if (shown.rect().contains(outside)) {
          EXPECT_EQ(shown.pixel(outside), step.x() == 1 ? outline : background.rgba())
              << outside.x() << "," << outside.y();
        }
      }
    }
  }
}

// Frame numbers are not cut to 16 bits: the last of 70,000 frames can be listed and shown. So
// many are listed over passes of the event loop, the first ones at once.
TEST_F(PreviewFrames, SeventyThousandFramesAreAllReachable) {
  constexpr std::size_t kFrames = 70'000;
  std::vector<std::uint8_t> colours(kFrames, 0);
  colours.back() = 1;  // frame 69999; a 16-bit cut would land on frame 4463, which is red
  clickRowOf(writeFile(QStringLiteral("long.gif"), solidFramesGif(1, 1, colours)));

  EXPECT_EQ(ui.Label1->text(), QStringLiteral("Total 70000 Frames"));
  EXPECT_GT(ui.ListBox1->count(), 0);
  // Holds because no event loop has run to the end of the listing yet; the wait on the next line
  // lets the remaining passes happen.
  EXPECT_LT(ui.ListBox1->count(), int(kFrames)) << "the window never waits for all of them";
  ASSERT_TRUE(QTest::qWaitFor([this] { return ui.ListBox1->count() == int(kFrames); }, 60'000));
  EXPECT_EQ(ui.ListBox1->item(int(kFrames) - 1)->text(), QStringLiteral(" 70000 "));
  ui.ListBox1->setCurrentRow(int(kFrames) - 1);
  EXPECT_EQ(form.CurrentFrameIndex, kFrames - 1);
  EXPECT_EQ(form.CurrentImage.activeFrameIndex(), kFrames - 1);
  const RgbaImage& frame = form.CurrentImage.activeFrame();
  // Must pass before the pixels are indexed. The frame is 1 x 1, so its first three bytes are the
  // whole picture's red, green and blue.
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(QColor(frame.pixels[0], frame.pixels[1], frame.pixels[2]), testColour(1));
}

}  // namespace
}  // namespace tindrel::test
