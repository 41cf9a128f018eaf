// What changed between frames: the difference view draws the pixels changed from the previous
// frame in full colour and dims the rest, the status line counts them, and N, Shift+N and M
// jump to the big changes of the GIF.
#include <QLocale>
#include <QToolButton>

#include "WindowFixture.h"
#include "support/GlitchGif.h"
#include "window/frames/ChangeView.h"
#include "window/frames/FrameTiming.h"

namespace tindrel::test {
namespace {

// Drives the main window with keys, list rows and clicks, then checks preview pixels, change
// counts and the status line. The fixture loads a 150-frame GIF in which one frame differs wholly
// from its neighbours. Counts and pictures arrive later through signals, so the helpers spin an
// event loop until the wanted state holds. press() waits for counts, not for a picture: a test
// that reads difference pixels has to call waitForPicture() first, because until then the preview
// shows the plain frame.
constexpr std::uint16_t kWidth = 160;
constexpr std::uint16_t kHeight = 120;
constexpr std::size_t kFrames = 150;
// Zero-based like the list rows, so the status line calls this frame 98.
constexpr std::size_t kGlitch = 97;

// Unchanged pixels: a quarter of their colour over grey.
QColor dimmed(std::uint8_t index) {
  // Integer division: a channel of 255 becomes 96 + 63 = 159 and a channel of 0 becomes 96. The
  // tests compare colours exactly, so the view has to round the same way.
  const QColor full = testColour(index);
  return QColor(96 + full.red() / 4, 96 + full.green() / 4, 96 + full.blue() / 4);
}

class DifferenceView : public WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(showActive());
    showGif(QStringLiteral("glitch.gif"),
            glitchGif(kWidth, kHeight, kFrames, kGlitch, kTestPalette));
    ASSERT_EQ(ui.ListBox1->count(), int(kFrames));
    ui.Panel2->setZoom(1);  // one screen pixel per image pixel
    // press() sends its key to the widget that has the focus, so one must hold it before a test
    // begins.
    ui.ListBox1->setFocus();
  }

  QString timing() const { return ui.PreviewBar1->timingLabel->text(); }

  // The colour the preview draws image pixel (x, y) in.
  QColor shownAt(int x, int y) {
    // Adding image coordinates directly to the frame's corner is right only at zoom 1, which
    // SetUp() sets.
    const QPoint at = ui.Panel2->frameRect().topLeft() + QPoint(x, y);
    return preview().pixelColor(at);
  }

  // Delivers the view's reports until `done` holds; a report that never comes fails the test.
  void waitFor(const std::function<bool()>& done) {
    // The condition is tested before a loop starts, so state that is already there costs no wait.
    // A report ends just one round: a counted signal wakes a wait for a picture, which then finds
    // its condition unmet and goes on.
    while (!done()) {
      QEventLoop loop;
      QObject::connect(&changes, &ChangeView::counted, &loop, &QEventLoop::quit);
      QObject::connect(&changes, &ChangeView::pictured, &loop, &QEventLoop::quit);
      // With the loop as its context the timer dies with it, so each round gets a fresh minute.
      // Exit code 1 tells the timeout from quit(), which makes exec() return 0.
      QTimer::singleShot(60'000, &loop, [&loop] {
        ADD_FAILURE() << "no report from the difference view";
        loop.exit(1);
      });
      if (loop.exec() != 0)
        return;
    }
  }
  void waitForPicture(std::size_t frame) {
    // The index is compared too, since a picture of the frame shown before would otherwise end the
    // wait.
    waitFor([this, frame] { return changes.picture() && changes.pictureIndex() == frame; });
  }
  void waitForCounts() {
    waitFor([this] { return changes.counts().has_value(); });
  }
  // A key as the user presses it, then whatever it waits for.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    waitForCounts();
  }

  ChangeView& changes = *childNamed<ChangeView>(form, "Changes1");
};

TEST(DifferenceStatus, TheCountTakesTheSplitFilesPlace) {
  EXPECT_EQ(timingText(3, 150, 40, false, QStringLiteral("1,234 px changed")),
            QString::fromUtf8("Frame 4 of 150 · 40 ms · 1,234 px changed"));
  EXPECT_EQ(timingText(2, 3, 40, true, QStringLiteral("no frame before")),
            QString::fromUtf8("Frame 3 of 3 read, file ends early · 40 ms · no frame before"));
}

TEST_F(DifferenceView, TheGlitchIsOneKeyPressAwayAndTheJumpsMoveTheFrameList) {
  EXPECT_FALSE(changes.counts()) << "nothing is counted before it is asked for";
  press(Qt::Key_N);
  EXPECT_EQ(ui.ListBox1->currentRow(), int(kGlitch));
  EXPECT_EQ(form.selectedFrameRows(), std::vector<int>{int(kGlitch)});
  EXPECT_EQ(form.CurrentImage.activeFrameIndex(), kGlitch);
  EXPECT_EQ(shownAt(0, 0), testColour(3)) << "the glitch frame is shown";
  ASSERT_TRUE(changes.counts());
  EXPECT_EQ((*changes.counts())[1], kCalmChange);
  EXPECT_EQ((*changes.counts())[kGlitch], std::uint64_t(kWidth) * kHeight);

  struct Step {
    const char* what;
    QWidget* focus;
    int key;
    Qt::KeyboardModifiers modifiers;
    int row;
  };
  // The steps run in order, each starting from the row the last one left: 98, 98, 97, 97, 98, 97.
  // Frames 97 and 98 both change the whole picture, so M has to settle a tie. The focus alternates
  // between list and preview because the keys must work in both.
  const Step steps[] = {
      {"N: the change back", ui.ListBox1, Qt::Key_N, Qt::NoModifier, int(kGlitch) + 1},
      {"N: no big change after it", ui.ListBox1, Qt::Key_N, Qt::NoModifier, int(kGlitch) + 1},
      {"Shift+N", ui.ListBox1, Qt::Key_N, Qt::ShiftModifier, int(kGlitch)},
      {"Shift+N: none before", ui.Panel2, Qt::Key_N, Qt::ShiftModifier, int(kGlitch)},
      {"Right", ui.Panel2, Qt::Key_Right, Qt::NoModifier, int(kGlitch) + 1},
      {"M: the largest, the first of equals", ui.Panel2, Qt::Key_M, Qt::NoModifier, int(kGlitch)},
  };
  for (const Step& step : steps) {
    step.focus->setFocus();
    press(step.key, step.modifiers);
    EXPECT_EQ(ui.ListBox1->currentRow(), step.row) << step.what;
    EXPECT_EQ(form.CurrentImage.activeFrameIndex(), std::size_t(step.row)) << step.what;
  }
}

TEST_F(DifferenceView, ChangedPixelsKeepTheirColourTheRestIsDimmedAndTheStatusCountsThem) {
  ui.ListBox1->setCurrentRow(50);
  EXPECT_EQ(timing(), QString::fromUtf8("Frame 51 of 150 · 100 ms* · split file 50.png"));
  EXPECT_EQ(shownAt(49, 2), testColour(0));
  press(Qt::Key_D);
  EXPECT_TRUE(ui.PreviewBar1->differenceButton->isChecked());
  waitForPicture(50);
  // Eight pixels: the column at x = 53 that the square gained and the one at x = 49 that it left,
  // four pixels each.
  EXPECT_EQ(
      timing(),
      QString::fromUtf8("Frame 51 of 150 · 100 ms* · %1 px changed").arg(QLocale().toString(8)));
  struct Pixel {
    const char* what;
    int x, y;
    QColor colour;
  };
  const Pixel calm[] = {
      {"square, new column", 53, 2, testColour(1)},
      {"background, the column the square left", 49, 2, testColour(0)},
      {"square, kept", 51, 2, dimmed(1)},
      {"background, kept", 100, 60, dimmed(0)},
  };
  for (const Pixel& p : calm)
    EXPECT_EQ(shownAt(p.x, p.y), p.colour) << p.what;

  press(Qt::Key_N);
  waitForPicture(kGlitch);
  EXPECT_EQ(shownAt(100, 60), testColour(3)) << "the glitch: everything changed";
  EXPECT_EQ(timing(), QString::fromUtf8("Frame 98 of 150 · 100 ms* · %1 px changed")
                          .arg(QLocale().toString(int(kWidth) * kHeight)));
  // The count takes the split file's place: the line is whole in the narrowest window.
  form.resize(form.minimumSize());
  // Delivers the pending layout requests, so the label has its new width before it is measured.
  QApplication::sendPostedEvents();
  const QLabel& status = *ui.PreviewBar1->timingLabel;
  EXPECT_LE(status.fontMetrics().horizontalAdvance(timing()), status.contentsRect().width());

  ui.ListBox1->setCurrentRow(0);
  waitForPicture(0);
  EXPECT_EQ(shownAt(100, 60), dimmed(0)) << "no frame before the first: nothing changed";
  EXPECT_TRUE(timing().endsWith(QString::fromUtf8(" · no frame before")));

  ui.PreviewBar1->differenceButton->click();
  EXPECT_EQ(shownAt(100, 60), testColour(0)) << "off: the frame itself";
  EXPECT_FALSE(timing().contains(QStringLiteral("changed")));
  EXPECT_TRUE(timing().endsWith(QStringLiteral("split file 0.png")));
}

TEST_F(DifferenceView, AnotherGifNeverShowsTheLastOnesPictureOrCounts) {
  press(Qt::Key_D);
  waitForPicture(0);
  showGif(QStringLiteral("solid.gif"), solidFramesGif(8, 8, {0, 1, 1}));
  EXPECT_FALSE(changes.counts());
  EXPECT_EQ(shownAt(4, 4), testColour(0)) << "the frame itself until its picture is there";
  EXPECT_TRUE(timing().endsWith(QString::fromUtf8(" · no frame before")));
  waitForPicture(0);
  EXPECT_EQ(shownAt(4, 4), dimmed(0));
  press(Qt::Key_N);
  // Frame 0 has no predecessor and counts 0, frame 1 changes all 8 x 8 = 64 pixels from colour 0
  // to 1, and frame 2 repeats frame 1.
  EXPECT_EQ(*changes.counts(), (std::vector<std::uint64_t>{0, 64, 0}));
  EXPECT_EQ(ui.ListBox1->currentRow(), 1);
  waitForPicture(1);
  EXPECT_EQ(shownAt(4, 4), testColour(1));
  EXPECT_TRUE(timing().endsWith(QString::fromUtf8(" · 64 px changed")));
}

}  // namespace
}  // namespace tindrel::test
