// The preview keeps the frame's proportions, zooms in whole steps with sharp pixels, scrolls
// when larger than its area and shows transparent pixels on a checkerboard.
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include "WindowFixture.h"
#include "window/frames/PreviewBar.h"
#include "window/frames/PreviewRect.h"

namespace tindrel::test {
namespace {

class PreviewZoom : public WindowTest {
 protected:
  void SetUp() override {
    // Ends the set-up if a fatal assertion fails inside showActive; a plain call would carry on
    // with an unusable window.
    ASSERT_NO_FATAL_FAILURE(showActive());
    // Delivers queued events such as layout requests now, so the sizes the tests read are settled.
    QApplication::sendPostedEvents();
  }

  // Sends the shortcut to the window, then flushes queued events so that a caller can check zoom,
  // geometry and scroll bars straight away.
  void pressKeys(const QKeySequence& keys) {
    QTest::keySequence(&form, keys);
    QApplication::sendPostedEvents();
  }

  // 4 x 4 pixels in quarters: green, transparent, blue, yellow.
  std::vector<std::uint8_t> quartersGif() {
    GifBuilder gif(4, 4);
    gif.globalPalette(kTestPalette);
    BuiltFrame frame = frameFromRows(0, 0, {"1100", "1100", "2233", "2233"});
    frame.control = true;
    // Index 0 is the transparent one, so the zeros in the rows above make the top-right quarter
    // see-through.
    frame.transparentIndex = 0;
    gif.frame(frame);
    return gif.build();
  }
};

TEST_F(PreviewZoom, ALargeFrameFitsWithItsProportionsAndHundredPercentScrolls) {
  showGif(QStringLiteral("wide.gif"), solidFramesGif(480, 360, {3}));
  // The frame is too tall for the area, so fitting shrinks it. The rectangle is kept to compare
  // with after the return from 100 %.
  const QRect fitted = ui.Panel2->frameRect();
  EXPECT_LT(fitted.height(), 360);
  // Whole-pixel sides cannot hold 4:3 exactly, hence the tolerance.
  EXPECT_NEAR(double(fitted.width()) / fitted.height(), 480.0 / 360.0, 0.02);
  EXPECT_EQ(ui.PreviewBar1->zoomLabel->text(),
            QStringLiteral("Fit %1 %").arg(qRound(100.0 * fitted.width() / 480)));

  pressKeys(QKeySequence(Qt::CTRL | Qt::Key_1));
  EXPECT_EQ(ui.Panel2->zoom(), 1);
  EXPECT_EQ(ui.Panel2->frameRect().size(), QSize(480, 360));
  EXPECT_EQ(ui.PreviewBar1->zoomLabel->text(), QStringLiteral("100 %"));
  EXPECT_TRUE(ui.PreviewArea->verticalScrollBar()->isVisible()) << "taller than the area";
  EXPECT_GT(ui.PreviewArea->verticalScrollBar()->maximum(), 0);

  // Zoom 0 stands for fitting, not for a scale of zero; going back to it must restore the same
  // rectangle and remove the scroll bar.
  pressKeys(QKeySequence(Qt::CTRL | Qt::Key_0));
  EXPECT_EQ(ui.Panel2->zoom(), 0);
  EXPECT_EQ(ui.Panel2->frameRect(), fitted);
  EXPECT_FALSE(ui.PreviewArea->verticalScrollBar()->isVisible());
}

TEST_F(PreviewZoom, WholeStepsInAndOutWithKeysButtonsAndTheWheel) {
  showGif(QStringLiteral("quarters.gif"), quartersGif());
  ASSERT_EQ(ui.Panel2->zoom(), 0);
  pressKeys(QKeySequence::ZoomIn);
  EXPECT_EQ(ui.Panel2->zoom(), 2) << "a small frame fits at 1:1, so the next step is 200 %";
  // Ctrl with the equals key also zooms in, which serves keyboards where plus needs Shift.
  pressKeys(QKeySequence(Qt::CTRL | Qt::Key_Equal));
  EXPECT_EQ(ui.Panel2->zoom(), 3);
  ui.PreviewBar1->zoomInButton->click();
  EXPECT_EQ(ui.Panel2->zoom(), 4);

  // An angle delta of 120 is one notch of a common mouse wheel. With Ctrl held it zooms one step
  // in, and -120 one step out.
  QWheelEvent wheel(QPointF(5, 5), ui.Panel2->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(ui.Panel2, &wheel);
  EXPECT_EQ(ui.Panel2->zoom(), 5);
  QWheelEvent back(QPointF(5, 5), ui.Panel2->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(ui.Panel2, &back);
  EXPECT_EQ(ui.Panel2->zoom(), 4);

  pressKeys(QKeySequence::ZoomOut);
  pressKeys(QKeySequence::ZoomOut);
  EXPECT_EQ(ui.Panel2->zoom(), 2);
  // Stepping out from 2 lands on 0, not 1, mirroring the way in from 0 to 2. The explicit 100 % is
  // reached below by its own button.
  pressKeys(QKeySequence::ZoomOut);
  EXPECT_EQ(ui.Panel2->zoom(), 0) << "below 200 % is the fitted 1:1";
  ui.PreviewBar1->actualSizeButton->click();
  EXPECT_EQ(ui.Panel2->zoom(), 1);
  ui.PreviewBar1->fitButton->click();
  EXPECT_EQ(ui.Panel2->zoom(), 0);
}

TEST_F(PreviewZoom, EightHundredPercentDrawsEveryPixelAsASharpSquare) {
  showGif(QStringLiteral("quarters.gif"), quartersGif());
  ui.Panel2->setZoom(8);
  QApplication::sendPostedEvents();
  const QImage shown = preview();
  const QRect drawn = ui.Panel2->frameRect();
  // 4 pixels x 8 = 32. The loops below rely on this size to stay inside the drawn frame.
  ASSERT_EQ(drawn.size(), QSize(32, 32));
  // Every screen pixel of an image pixel's square has that pixel's colour: no blending.
  const char* rows[] = {"1100", "1100", "2233", "2233"};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Dividing by 8 leads from a screen pixel back to its image pixel: x = 17, y = 20 gives row
      // 2, column 2, which is index 3.
      const int index = rows[y / 8][x / 8] - '0';
      if (index == 0)
        continue;  // transparent: the checkerboard, checked below
      ASSERT_EQ(shown.pixelColor(drawn.topLeft() + QPoint(x, y)), testColour(std::uint8_t(index)))
          << x << "," << y;
    }
  }
}

TEST_F(PreviewZoom, TransparentPixelsShowACheckerboardThatKeepsItsSizeWhenZoomed) {
  showGif(QStringLiteral("quarters.gif"), quartersGif());
  const QColor light(0xFF, 0xFF, 0xFF), dark(0xCC, 0xCC, 0xCC);
  // The same sample offsets are used at both zooms, so a board that grew with the image would fail
  // at one of them.
  for (int zoom : {16, 32}) {
    SCOPED_TRACE(zoom);
    ui.Panel2->setZoom(zoom);
    QApplication::sendPostedEvents();
    const QImage shown = preview();
    const QRect drawn = ui.Panel2->frameRect();
    // The transparent top-right quarter's first 16 screen pixels: one light and one dark square.
    const QPoint quarter = drawn.topLeft() + QPoint(2 * zoom, 0);
    // The samples lie one pixel inside squares of 8 screen pixels. Moving 8 to the right changes
    // the shade, and moving 8 down as well changes it back.
    EXPECT_EQ(shown.pixelColor(quarter + QPoint(1, 1)), light);
    EXPECT_EQ(shown.pixelColor(quarter + QPoint(9, 1)), dark);
    EXPECT_EQ(shown.pixelColor(quarter + QPoint(9, 9)), light);
  }
}

// The image point under `onScreen` (a point of the preview's visible area), in image pixels.
QPointF imagePointAt(PreviewCanvas& canvas, QScrollArea& area, QPoint onScreen) {
  // Mapping from the viewport takes the scroll position into account. Then the frame's corner is
  // subtracted and the scale divided out: canvas point (110, 70) with the frame at (10, 10) and
  // scale 2 is image point (50, 30).
  const QPoint at = canvas.mapFrom(area.viewport(), onScreen);
  const QRect frame = canvas.frameRect();
  return QPointF(at - frame.topLeft()) / canvas.scale();
}

TEST_F(PreviewZoom, TheWheelKeepsThePointUnderTheCursorAndKeysKeepTheCentre) {
  form.show();
  showGif(QStringLiteral("wide.gif"), solidFramesGif(480, 360, {3}));
  QScrollArea& area = *ui.PreviewArea;
  PreviewCanvas& canvas = *ui.Panel2;
  // From a zoom that scrolls already: a frame smaller than the area stays centred instead.
  canvas.setZoom(2);
  QApplication::sendPostedEvents();
  // A point a quarter across and a third down is clearly off centre, so zooming about the centre
  // would not pass. It is stored in viewport coordinates because the canvas moves beneath it.
  const QRect fitted = canvas.visibleRegion().boundingRect();
  const QPoint cursor = canvas.mapTo(
      area.viewport(), fitted.topLeft() + QPoint(fitted.width() / 4, fitted.height() / 3));
  const QPointF chosen = imagePointAt(canvas, area, cursor);
  for (int wheel : {120, 120, 120, -120}) {
    // The canvas position is worked out anew for each notch, since zooming and scrolling shift the
    // canvas under the fixed cursor.
    QWheelEvent event(QPointF(canvas.mapFrom(area.viewport(), cursor)), QPointF(), QPoint(),
                      QPoint(0, wheel), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(&canvas, &event);
    SCOPED_TRACE(canvas.zoom());
    const QPointF now = imagePointAt(canvas, area, cursor);
    // One image pixel of slack allows for scroll bars moving in whole screen pixels.
    EXPECT_NEAR(now.x(), chosen.x(), 1.0);
    EXPECT_NEAR(now.y(), chosen.y(), 1.0);
  }
  // Without a real change of zoom the checks above would hold trivially.
  ASSERT_GE(canvas.zoom(), 3);

  // A key press has no cursor position to hold on to, so the middle of the visible area must stay
  // put instead.
  const QPoint centre = area.viewport()->rect().center();
  const QPointF middle = imagePointAt(canvas, area, centre);
  QTest::keyClick(&form, Qt::Key_Plus, Qt::ControlModifier);
  const QPointF kept = imagePointAt(canvas, area, centre);
  EXPECT_NEAR(kept.x(), middle.x(), 1.0);
  EXPECT_NEAR(kept.y(), middle.y(), 1.0);
}

}  // namespace
}  // namespace tindrel::test
