// Each frame's delay and the loop count are shown; Play animates at the GIF's own timing and
// stops at the end of its passes, on a step or on a click.
#include <QApplication>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QToolButton>
#include <QToolTip>

#include "WindowFixture.h"
#include "window/frames/FileFacts.h"
#include "window/frames/Filmstrip.h"
#include "window/frames/FramePlayer.h"
#include "window/frames/FrameTiming.h"
#include "window/frames/PreviewBar.h"

namespace tindrel::test {
namespace {

TEST(FrameTiming, BrowsersStretchTheShortestDelaysAndLoopCountsReadAsPasses) {
  struct Case {
    std::uint16_t centiseconds;
    int playedMs;
    const char* text;
  };
  // Delays of 0 and 1 hundredths are played as 100 ms and get the star; 2 hundredths is the
  // shortest GIF delay kept as it is.
  const Case cases[] = {{0, 100, "100 ms*"},
                        {1, 100, "100 ms*"},
                        {2, 20, "20 ms"},
                        {4, 40, "40 ms"},
                        {500, 5000, "5000 ms"}};
  for (const Case& c : cases) {
    EXPECT_EQ(playbackDelayMs(c.centiseconds), c.playedMs) << c.centiseconds;
    // delayText takes milliseconds while a GIF counts hundredths of a second, hence the factor of
    // ten: 4 becomes 40 and reads "40 ms".
    EXPECT_EQ(delayText(10 * std::uint32_t(c.centiseconds)), QString::fromUtf8(c.text));
  }
  // An APNG's or WebP's own milliseconds are played as they are, above 10 ms.
  EXPECT_EQ(delayText(14), QStringLiteral("14 ms"));
  EXPECT_EQ(delayText(7), QStringLiteral("100 ms*"));
  // An AVIF frame of 21/2000 s: the whole milliseconds say 10, the exact duration plays 11.
  EXPECT_EQ(delayText(FrameDelay(10, 11)), QStringLiteral("11 ms*"));
  // 10.5 ms lies just above the 10 ms limit, so it is rounded up to 11 and not stretched to 100. A
  // plain delay of 10, checked further down, does become 100 ms.
  EXPECT_EQ(delayExplained(FrameDelay(10, 11)),
            QStringLiteral("11 ms* (the file says 10 ms, which browsers play as 11 ms)"));
  EXPECT_EQ(loopText(std::nullopt), QStringLiteral("plays once"));
  EXPECT_EQ(loopText(0), QStringLiteral("loops forever"));
  // The stored number counts repeats after the first pass, so 2 means three passes. Zero stands
  // for endless, and no number at all for a single pass.
  EXPECT_EQ(loopText(2), QStringLiteral("plays 3 times"));
  // The first argument is a frame index from 0: index 3 reads as "Frame 4", while the split file
  // keeps the index and is 3.png.
  EXPECT_EQ(timingText(3, 150, 40), QString::fromUtf8("Frame 4 of 150 · 40 ms · split file 3.png"));
  EXPECT_EQ(timingText(2, 3, 40, true),
            QString::fromUtf8("Frame 3 of 3 read, file ends early · 40 ms · split file 2.png"));
  // With no frames there is nothing to describe, so the text is empty rather than "Frame 1 of 0".
  EXPECT_EQ(timingText(0, 0, 0), QString());
  EXPECT_EQ(timingText(0, 2, 0), QString::fromUtf8("Frame 1 of 2 · 100 ms* · split file 0.png"))
      << "the delay as played";
  EXPECT_EQ(delayExplained(10),
            QStringLiteral("100 ms* (the file says 10 ms, which browsers play as 100 ms)"));
  EXPECT_EQ(delayExplained(40), QStringLiteral("40 ms"));
  EXPECT_EQ(timingToolTip(150, 0, 0, false),
            QStringLiteral("The frame shows 100 ms* (the file says 0 ms, which browsers play as "
                           "100 ms). The animation loops forever."));
}

class PreviewTiming : public WindowTest {
 protected:
  // Frames in red, green, blue with these delays (hundredths of a second).
  std::vector<std::uint8_t> timedGif(const std::vector<std::uint16_t>& delays,
                                     std::optional<std::uint16_t> loops) {
    GifBuilder gif(4, 4);
    gif.globalPalette(kTestPalette);
    // Without a loop count nothing about looping is written to the GIF, which is what reads as
    // "plays once"; a count of 0 is written and means forever.
    if (loops)
      gif.looping(*loops);
    for (std::size_t i = 0; i < delays.size(); ++i) {
      // Each row is four copies of one digit, the palette index: frame 0 is "0000", frame 1
      // "1111", frame 2 "2222", and frame 3 starts over at "0000".
      BuiltFrame frame =
          frameFromRows(0, 0, std::vector<std::string>(4, std::string(4, char('0' + i % 3))));
      // A GIF keeps a frame's delay in its graphic control extension, so control is switched on
      // together with the delay.
      frame.control = true;
      frame.delay = delays[i];
      gif.frame(frame);
    }
    return gif.build();
  }

  QString timing() const { return ui.PreviewBar1->timingLabel->text(); }
  // The tooltip the pointer resting on the frame list's row brings up.
  QString itemToolTip(int row) {
    QToolTip::hideText();
    const QPoint at = ui.ListBox1->visualItemRect(ui.ListBox1->item(row)).center();
    // Sending the help event directly spares the test the hover delay. The event needs the point
    // twice, within the viewport and on the screen, since the tooltip is placed by the latter.
    QHelpEvent help(QEvent::ToolTip, at, ui.ListBox1->viewport()->mapToGlobal(at));
    QApplication::sendEvent(ui.ListBox1->viewport(), &help);
    return QToolTip::text();
  }
  QString timingTip() const { return ui.PreviewBar1->timingLabel->toolTip(); }
};

TEST_F(PreviewTiming, EachFramesDelayIsItsItemsTooltipAndTheStatusFollowsTheFrame) {
  showGif(QStringLiteral("timed.gif"), timedGif({4, 0, 250}, 0));
  EXPECT_EQ(frameItems(),
            (QStringList{QStringLiteral(" 1 "), QStringLiteral(" 2 "), QStringLiteral(" 3 ")}))
      << "item texts name the saved files: they stay as they were";
  EXPECT_EQ(itemToolTip(0), QStringLiteral("40 ms"));
  EXPECT_EQ(itemToolTip(1),
            QStringLiteral("100 ms* (the file says 0 ms, which browsers play as 100 ms)"));
  EXPECT_EQ(itemToolTip(2), QStringLiteral("2500 ms"));
  // The list numbers from 1, the split's files from 0: the status line says both.
  EXPECT_EQ(timing(), QString::fromUtf8("Frame 1 of 3 · 40 ms · split file 0.png"));
  // The tooltip: the frame's timing, then the file's facts.
  EXPECT_EQ(timingTip().section(QLatin1Char('\n'), 0, 0),
            QStringLiteral("The frame shows 40 ms. The animation loops forever."));
  // Everything after the first line is compared as one text. The playing time sums the delays as
  // played, so the frame with delay 0 counts as 100 ms: 40 + 100 + 2500 = 2640 ms.
  EXPECT_EQ(timingTip().section(QLatin1Char('\n'), 1),
            QStringLiteral("4 \u00d7 4 px \u00b7 %1 \u00b7 GIF \u00b7 3 frames \u00b7 plays %2 "
                           "\u00b7 loops forever")
                .arg(QLocale().formattedDataSize(QFileInfo(form.filePathAt(0)).size(), 1,
                                                 QLocale::DataSizeTraditionalFormat),
                     durationText(40 + 100 + 2500)));

  ui.ListBox1->setCurrentRow(2);
  EXPECT_EQ(timing(), QString::fromUtf8("Frame 3 of 3 · 2500 ms · split file 2.png"));

  showGif(QStringLiteral("once.gif"), timedGif({7}, std::nullopt));
  EXPECT_EQ(timing(), QString::fromUtf8("Frame 1 of 1 · 70 ms · split file 0.png"));
  EXPECT_EQ(timingTip().section(QLatin1Char('\n'), 0, 0),
            QStringLiteral("The frame shows 70 ms. The animation plays once."));
  EXPECT_TRUE(timingTip().contains(QStringLiteral("1 frame \u00b7 plays 70 ms \u00b7 plays once")));
}

// A delay the player stretches reads as played wherever it is shown, marked, and the
// tooltips say why.
TEST_F(PreviewTiming, AZeroDelayReadsAsPlayedInTheStatusTheFilmstripAndTheList) {
  showGif(QStringLiteral("zero.gif"), timedGif({0, 0}, 0));
  const Filmstrip& strip = *childNamed<Filmstrip>(form, "Filmstrip1");
  EXPECT_EQ(timing(), QString::fromUtf8("Frame 1 of 2 · 100 ms* · split file 0.png"));
  // The filmstrip numbers frames from 1 like the list, so index 1 is captioned 2.
  EXPECT_EQ(strip.caption(1), QString::fromUtf8("2 · 100 ms*"));
  for (int row : {0, 1})
    EXPECT_TRUE(itemToolTip(row).startsWith(QStringLiteral("100 ms* (the file says 0 ms")));
  EXPECT_TRUE(timingTip().startsWith(QStringLiteral("The frame shows 100 ms* (the file says 0")));
}

TEST_F(PreviewTiming, PlayRunsThroughThePassesTheFileAsksForAndEndsOnTheLastFrame) {
  showActive();
  showGif(QStringLiteral("twice.gif"), timedGif({2, 2, 2}, 1));
  // The spy is attached before Space is pressed, so no frame the player announces is missed.
  QSignalSpy shown(ui.Player1, &FramePlayer::frameDue);
  ui.Panel2->setFocus();
  QTest::keyClick(ui.Panel2, Qt::Key_Space);
  EXPECT_TRUE(ui.Player1->isPlaying());
  EXPECT_EQ(ui.PreviewBar1->playButton->text(), QStringLiteral("Pause"));

  // Two passes of three frames at 20 ms take about 120 ms; the 5000 ms limit is slack for a slow
  // machine.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !ui.Player1->isPlaying(); }, 5000));
  std::vector<std::size_t> frames;
  for (const QList<QVariant>& call : shown)
    frames.push_back(call.at(0).value<std::size_t>());
  // A loop count of 1 gives two passes, 0 1 2 0 1 2. Frame 0 is already on screen when playing
  // starts and is not announced, which leaves five entries.
  EXPECT_EQ(frames, (std::vector<std::size_t>{1, 2, 0, 1, 2}));
  EXPECT_EQ(ui.PreviewBar1->playButton->text(), QStringLiteral("Play"));
  EXPECT_EQ(form.CurrentImage.activeFrameIndex(), 2u);
  EXPECT_EQ(ui.ListBox1->currentRow(), 2) << "the list shows the frame left on screen";
  EXPECT_EQ(form.selectedFrameRows(), (std::vector<int>{2}));
  const QImage last = preview();
  EXPECT_EQ(last.pixelColor(last.rect().center()), testColour(2));

  ui.PreviewBar1->playButton->click();
  // Playback ended on frame 2, so going on from there would have nothing left to play; Play
  // returns to frame 0 at once, before any delay has run.
  EXPECT_EQ(form.CurrentImage.activeFrameIndex(), 0u) << "played out: Play starts again";
  ui.PreviewBar1->playButton->click();
  EXPECT_FALSE(ui.Player1->isPlaying()) << "the same button pauses";
}

TEST_F(PreviewTiming, SteppingClickingOrAnotherGifStopsPlayback) {
  showActive();
  // Loops forever at half a second a frame, so playback cannot end by itself and a stop can be put
  // down to the action under test.
  const std::vector<std::uint8_t> endless = timedGif({50, 50, 50}, 0);
  showGif(QStringLiteral("endless.gif"), endless);
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"a step in the frame list",
       [&] {
         ui.ListBox1->setFocus();
         QTest::keyClick(ui.ListBox1, Qt::Key_End);
       }},
      {"a click on the preview", [&] { QTest::mouseClick(ui.Panel2, Qt::LeftButton); }},
      {"another GIF", [&] { showGif(QStringLiteral("other.gif"), endless); }},
  };
  // The cases share one window, and each starts playing from whatever frame the one before left.
  // The check that the player runs comes before the action, so the final check cannot pass on a
  // player that never started.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.PlayPauseClick();
    ASSERT_TRUE(ui.Player1->isPlaying());
    c.act();
    EXPECT_FALSE(ui.Player1->isPlaying());
    EXPECT_EQ(ui.PreviewBar1->playButton->text(), QStringLiteral("Play"));
  }
}

TEST_F(PreviewTiming, ASingleFrameDoesNotPlay) {
  // The file asks to loop forever, yet with one frame there is nothing to animate and Play leaves
  // the player stopped.
  showGif(QStringLiteral("still.gif"), timedGif({5}, 0));
  form.PlayPauseClick();
  EXPECT_FALSE(ui.Player1->isPlaying());
}

}  // namespace
}  // namespace tindrel::test
