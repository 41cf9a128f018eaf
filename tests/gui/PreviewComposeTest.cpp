// Choosing a frame never blocks the window: a frame that takes long to compose is composed off
// the window's thread while the last picture stays on screen, and frames chosen meanwhile are
// dropped, never queued.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "WindowFixture.h"
#include "window/frames/FrameComposer.h"
#include "window/work/FileOpener.h"

namespace tindrel::test {
namespace {

constexpr std::uint16_t kSide = 256;
constexpr std::size_t kFrames = 40;

// Frame 0 fills the canvas red; every later frame paints one small square green, blue or
// yellow at the canvas centre, so each frame needs every frame before it.
std::vector<std::uint8_t> longWalkGif() {
  GifBuilder gif(kSide, kSide);
  gif.globalPalette(kTestPalette);
  BuiltFrame first;
  first.width = first.height = kSide;
  first.indices.assign(std::size_t(kSide) * kSide, 0);
  gif.frame(std::move(first));
  for (std::size_t i = 1; i < kFrames; ++i) {
    BuiltFrame square;
    square.left = square.top = kSide / 2 - 4;
    square.width = square.height = 8;
    square.indices.assign(64, std::uint8_t(1 + i % 3));
    gif.frame(std::move(square));
  }
  return gif.build();
}

class PreviewCompose : public WindowTest {
 protected:
  PreviewCompose() { composer.setHeld(true); }
  ~PreviewCompose() override { composer.setHeld(false); }

  // The colour at the canvas centre as the preview draws it now.
  QColor centre() {
    const QImage shown = preview();
    return shown.pixelColor(ui.Panel2->frameRect().center());
  }

  FrameComposer& composer = *childNamed<FrameComposer>(form, "Composer1");
};

TEST_F(PreviewCompose, AFarFrameIsComposedOffTheWindowThreadAndOnlyTheLastPickCounts) {
  form.show();
  showGif(QStringLiteral("long.gif"), longWalkGif());
  ASSERT_EQ(ui.ListBox1->count(), int(kFrames));
  EXPECT_EQ(centre(), testColour(0));

  // With the composer held, picks return at once: the list follows the pick, the picture and
  // the status line stay until its frame is composed, and the preview says it is coming.
  QSignalSpy composed(&composer, &FrameComposer::composed);
  const QLabel& status = *ui.PreviewBar1->timingLabel;
  for (int row : {30, 34, 37}) {
    ui.ListBox1->setCurrentRow(row);
    EXPECT_TRUE(status.text().startsWith(QStringLiteral("Frame 1 of 40"))) << "with the picture";
    EXPECT_EQ(ui.Panel2->busyText(), QStringLiteral("Frame %1\u2026").arg(row + 1));
    EXPECT_EQ(centre(), testColour(0)) << "frame 1 still shown while " << row << " waits";
  }
  EXPECT_EQ(composer.composedCount(), 0u);
  EXPECT_EQ(form.CurrentImage.activeFrameIndex(), 37u) << "what Save Selected Frames saves";

  composer.setHeld(false);
  ASSERT_TRUE(composed.wait(60'000));
  EXPECT_EQ(composed.takeFirst().at(0).value<std::size_t>(), 37u);
  EXPECT_EQ(composer.composedCount(), 1u) << "frames 31 and 35 were dropped";
  EXPECT_EQ(centre(), testColour(1 + 37 % 3));
  EXPECT_TRUE(status.text().startsWith(QStringLiteral("Frame 38 of 40")));
  EXPECT_EQ(ui.Panel2->busyText(), QString());

  // The next frame is one step on for the composer's own cursor.
  ui.ListBox1->setCurrentRow(38);
  ASSERT_TRUE(composed.wait(60'000));
  EXPECT_EQ(centre(), testColour(1 + 38 % 3));
  // Back to a frame next to the window's own: the window composes it itself.
  ui.ListBox1->setCurrentRow(1);
  EXPECT_EQ(centre(), testColour(1 + 1 % 3));
}

TEST_F(PreviewCompose, APictureComposedForAnEarlierPickOrGifIsNeverShown) {
  form.show();
  showGif(QStringLiteral("long.gif"), longWalkGif());
  QSignalSpy composed(&composer, &FrameComposer::composed);
  ui.ListBox1->setCurrentRow(30);  // to the composer, held
  ui.ListBox1->setCurrentRow(2);   // near: composed at once by the window
  EXPECT_EQ(centre(), testColour(1 + 2 % 3));
  composer.setHeld(false);
  ASSERT_TRUE(composed.wait(60'000));
  EXPECT_EQ(centre(), testColour(1 + 2 % 3)) << "frame 31 arrived late and is not shown";

  // A new GIF while a far frame is composed for the old one.
  composer.setHeld(true);
  ui.ListBox1->setCurrentRow(36);
  showGif(QStringLiteral("solid.gif"), solidFramesGif(8, 8, {3, 2}));
  composer.setHeld(false);
  composer.request(0);  // some later work for the composer, so the stale one would be out by now
  ASSERT_TRUE(composed.wait(60'000));
  EXPECT_EQ(centre(), testColour(3));
}

// A click on a row opens its file off the window's thread: the row and the preview say so
// meanwhile, the window keeps taking its events, and only the last row clicked is shown.
TEST(OpenOffTheWindowThread, TheRowSaysItIsOpeningAndOnlyTheLastClickIsShown) {
  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  TForm1 form(dialogs);
  form.setEncoderPool(std::make_unique<EncoderPool>(EncoderPool::CallingThreadOnly{}));
  FormControls ui(form);
  form.show();
  QStringList paths;
  for (const auto& [name, colours] : {std::pair("a.gif", std::vector<std::uint8_t>{1, 2}),
                                      std::pair("b.gif", std::vector<std::uint8_t>{3, 2, 1})}) {
    paths.append(dir.filePath(QString::fromLatin1(name)));
    QFile file(paths.back());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::vector<std::uint8_t> bytes = solidFramesGif(8, 8, colours);
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  }
  form.appendFileRows(paths);
  QSignalSpy opened(childNamed<FileOpener>(form, "Opener1"), &FileOpener::opened);
  for (int row : {0, 1}) {
    // That row alone, whatever keys an earlier test left held.
    ui.ListView1->selectionModel()->select(
        ui.ListView1->model()->index(row, 1),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    form.ListView1Click();
  }
  EXPECT_TRUE(form.opening());
  EXPECT_TRUE(ui.ListView1->item(1, 1)->font().italic()) << "the row says it is opening";
  EXPECT_FALSE(ui.ListView1->item(0, 1)->font().italic()) << "the first click gave way";
  EXPECT_EQ(ui.Panel2->busyText(), QStringLiteral("Opening b.gif\u2026"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.opening(); }, 60'000));
  QApplication::processEvents();  // an answer for the first click would come by now
  EXPECT_EQ(opened.count(), 1) << "what the first click opened is dropped";
  EXPECT_EQ(form.FrameCount, 3u);
  EXPECT_FALSE(ui.ListView1->item(1, 1)->font().italic());
  EXPECT_EQ(ui.Panel2->busyText(), QString());
  EXPECT_EQ(ui.Label1->text(), QStringLiteral("Total 3 Frames"));
}

}  // namespace
}  // namespace tindrel::test
