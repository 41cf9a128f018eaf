// Choosing a frame never blocks the window: a frame that takes long to compose is composed off
// the window's thread while the last picture stays on screen, and frames chosen meanwhile are
// dropped, never queued.
#include <QSignalSpy>
#include <vector>

#include "WindowFixture.h"
#include "window/frames/FrameComposer.h"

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

  // With the composer held, picks return at once: the list and the timing follow the pick,
  // the picture stays until its frame is composed.
  QSignalSpy composed(&composer, &FrameComposer::composed);
  for (int row : {30, 34, 37}) {
    ui.ListBox1->setCurrentRow(row);
    EXPECT_TRUE(ui.PreviewBar1->findChild<QLabel*>(QStringLiteral("timingLabel"))
                    ->text()
                    .startsWith(QStringLiteral("Frame %1 of 40").arg(row + 1)));
    EXPECT_EQ(centre(), testColour(0)) << "frame 1 still shown while " << row << " waits";
  }
  EXPECT_EQ(composer.composedCount(), 0u);
  EXPECT_EQ(form.CurrentImage.activeFrameIndex(), 37u) << "what Save Selected Frames saves";

  composer.setHeld(false);
  ASSERT_TRUE(composed.wait(60'000));
  EXPECT_EQ(composed.takeFirst().at(0).value<std::size_t>(), 37u);
  EXPECT_EQ(composer.composedCount(), 1u) << "frames 31 and 35 were dropped";
  EXPECT_EQ(centre(), testColour(1 + 37 % 3));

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

}  // namespace
}  // namespace tindrel::test
