// The shown frame leaves the window whole: Ctrl+C copies it as PNG with its alpha, a drag out
// of the preview carries it as a PNG file, and Left/Right (or , and .) on the preview step.
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include "WindowFixture.h"

namespace tindrel::test {
namespace {

// Two 4x2 frames: frame 0 red over a transparent right half, frame 1 all blue.
std::vector<std::uint8_t> halfTransparentGif() {
  GifBuilder gif(4, 2);
  gif.globalPalette(kTestPalette);
  BuiltFrame first;
  first.width = 4;
  first.height = 2;
  first.indices = {0, 0, 3, 3, 0, 0, 3, 3};
  first.control = true;
  first.transparentIndex = 3;
  gif.frame(first);
  BuiltFrame second;
  second.width = 4;
  second.height = 2;
  second.indices.assign(8, 2);
  gif.frame(second);
  return gif.build();
}

// The PNG in `data`, decoded; null when there is none.
QImage pngIn(const QMimeData* data) {
  if (!data || !data->hasFormat(QStringLiteral("image/png")))
    return {};
  return QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
}

using FrameOut = WindowTest;

TEST_F(FrameOut, CtrlCCopiesTheShownFrameAsPngWithItsAlpha) {
  showActive();
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(pngIn(QGuiApplication::clipboard()->mimeData()).isNull()) << "nothing without a GIF";

  showGif(QStringLiteral("half.gif"), halfTransparentGif());
  QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
  const QImage copied = pngIn(QGuiApplication::clipboard()->mimeData());
  ASSERT_EQ(copied.size(), QSize(4, 2));
  EXPECT_TRUE(copied.hasAlphaChannel());
  EXPECT_EQ(copied.pixelColor(0, 0), testColour(0));
  EXPECT_EQ(copied.pixelColor(3, 1).alpha(), 0) << "transparent pixels stay transparent";

  ui.ListBox1->setCurrentRow(1);
  QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(pngIn(QGuiApplication::clipboard()->mimeData()).pixelColor(3, 1), testColour(2));
}

TEST_F(FrameOut, DraggingThePreviewCarriesTheFrameAsAPngFile) {
  showActive();
  showGif(QStringLiteral("half.gif"), halfTransparentGif());
  // The window's own drag would wait for a drop; here only the request is seen.
  QObject::disconnect(ui.Panel2, &PreviewCanvas::dragRequested, &form, nullptr);
  QSignalSpy drag(ui.Panel2, &PreviewCanvas::dragRequested);
  const QPoint at = ui.Panel2->frameRect().center();
  QTest::mousePress(ui.Panel2, Qt::LeftButton, {}, at);
  QTest::mouseMove(ui.Panel2, at + QPoint(1, 0));
  EXPECT_EQ(drag.count(), 0) << "a small move is still a click";
  QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(40, 0)), QPointF(), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(ui.Panel2, &move);
  EXPECT_EQ(drag.count(), 1);
  QTest::mouseRelease(ui.Panel2, Qt::LeftButton, {}, at + QPoint(40, 0));

  const std::unique_ptr<QMimeData> data = form.shownFrameMimeData(true);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->urls().size(), 1);
  const QString file = data->urls().front().toLocalFile();
  EXPECT_TRUE(file.endsWith(QStringLiteral("/half-1.png")));
  const QImage dropped(file);
  ASSERT_EQ(dropped.size(), QSize(4, 2));
  EXPECT_EQ(dropped.pixelColor(3, 1).alpha(), 0);
}

TEST_F(FrameOut, LeftRightCommaAndPeriodOnThePreviewStepFrames) {
  showActive();
  showGif(QStringLiteral("solid.gif"), solidFramesGif(4, 4, {0, 1, 2}));
  ui.Panel2->setFocus();
  const struct {
    Qt::Key key;
    int row;
  } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Period, 2}, {Qt::Key_Right, 2},
               {Qt::Key_Left, 1},  {Qt::Key_Comma, 0},  {Qt::Key_Comma, 0}};
  for (const auto& step : steps) {
    QTest::keyClick(ui.Panel2, step.key);
    EXPECT_EQ(ui.ListBox1->currentRow(), step.row);
    EXPECT_EQ(form.CurrentImage.activeFrameIndex(), std::size_t(step.row));
    EXPECT_EQ(form.selectedFrameRows(), std::vector<int>{step.row});
  }
  EXPECT_EQ(preview().pixelColor(ui.Panel2->frameRect().center()), testColour(0));
}

}  // namespace
}  // namespace tindrel::test
