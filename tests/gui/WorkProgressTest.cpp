// Progress and state of the window's long work: the bars beside the split's labels and under the
// Save buttons, cancelling a save, the commands that are on only when they can act, and a new
// run's fresh texts.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "tindrel/EncoderPool.h"

namespace tindrel::test {
namespace {

// Runs splits and saves through the window's own buttons and compares what the window shows with
// short strings. The fixture's helpers turn the enabled buttons and the three bars into text, so
// one comparison covers a whole state. A test first queues its dialog answers and hooks its
// callbacks to the work's reports, then clicks, and calls finishWork before it checks the end
// state. States that exist only during the work are collected inside those callbacks.
class WorkProgress : public WindowTest {
 protected:
  // In lockstep, so that what a test reads or does at a report happens before the next step.
  WorkProgress() {
    QDir().mkpath(out);
    form.work().setLockstep(true);
  }

  // One entry per frame, each with value 1. The parentheses matter: braces would make a list of
  // two values instead of `frames` copies.
  QString gif(const QString& name, std::size_t frames) {
    return writeFile(name, solidFramesGif(4, 4, std::vector<std::uint8_t>(frames, 1)));
  }

  // Which of the commands' buttons are on, in a fixed order.
  std::string buttonsOn() const {
    std::string on;
    for (const QPushButton* button :
         {ui.Button4, ui.Button5, ui.Button8, ui.Button2, ui.Button3, ui.btnCancelSave}) {
      if (button->isEnabled())
        on += (on.empty() ? "" : " ") + button->text().toStdString();
    }
    return on;
  }

  static std::string barText(const QProgressBar* bar) {
    // isHidden, not isVisible: most tests here never show the window, and a child of an unshown
    // window is not visible even when nobody hid it.
    if (bar->isHidden())
      return "hidden";
    // A QProgressBar whose range is 0 to 0 draws a busy indicator, so its value means nothing
    // here.
    if (bar->maximum() == 0)
      return "busy";
    return std::to_string(bar->value()) + "/" + std::to_string(bar->maximum());
  }

  // "gifs <bar> frames <bar> save <bar>".
  std::string bars() const {
    return "gifs " + barText(ui.pbSplitProgressGIFs) + " frames " +
           barText(ui.pbSplitProgressFrames) + " save " + barText(ui.pbSaveProgress);
  }

  int pngsIn(const QString& folder) const {
    // QDir::Files leaves out folders, so the folder named 1.png that the save test makes is not
    // counted as a written frame.
    return int(QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files).size());
  }

  // Member initializers run before the constructor's body, so the path is set when mkpath uses it;
  // `dir` belongs to the base class and is built earlier still.
  QString out = dir.filePath(QStringLiteral("out"));
};

TEST_F(WorkProgress, CommandsAreOnOnlyWhenTheyCanAct) {
  form.show();
  struct Step {
    const char* state;
    std::function<void()> makeState;
    const char* on;
  };
  // The steps build on each other, so their order matters. After the last one the deleted row's
  // commands are off, but the save commands stay on because the shown GIF and its chosen frame
  // remain.
  const Step steps[] = {
      {"empty window", [] {}, ""},
      {"rows, none selected", [&] { openFiles({gif(QStringLiteral("a.gif"), 3)}); }, ""},
      {"a row selected", [&] { selectFileRows({0}); }, "Delete Selected Split Selected"},
      {"its GIF shown", [&] { form.ListView1Click(); },
       "Delete Selected Split Selected Save All Frames"},
      {"a frame chosen", [&] { ui.ListBox1->setCurrentRow(1); },
       "Delete Selected Split Selected Save Selected Frames Save All Frames"},
      {"the row deleted",
       [&] {
         dialogs.confirmAnswers.push_back(true);
         ui.Button4->click();
       },
       "Save Selected Frames Save All Frames"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.state);
    step.makeState();
    EXPECT_EQ(buttonsOn(), step.on);
  }
}

TEST_F(WorkProgress, SplitShowsBothBarsBesideItsLabelsAndOnlyItsCancel) {
  // The middle path is never written, so that file fails between two that succeed.
  openFiles({gif(QStringLiteral("a.gif"), 3), dir.filePath(QStringLiteral("gone.gif")),
             gif(QStringLiteral("c.gif"), 2)});
  selectFileRows({0, 1, 2});
  std::vector<std::string> seen;
  std::vector<std::string> buttons;
  // Declared after the two vectors the callback fills, so it is destroyed before them.
  QObject context;
  onEveryReport(form.work(), context, [&] {
    seen.push_back(bars() + " | " + ui.lblSplitProgressFrameTips->text().toStdString());
    buttons.push_back(buttonsOn());
  });
  dialogs.confirmAnswers.push_back(true);
  dialogs.folderAnswers.push_back(out);
  ui.Button5->click();
  finishWork();

  ASSERT_FALSE(seen.empty());
  const auto saw = [&](const std::string& state) {
    return std::find(seen.begin(), seen.end(), state) != seen.end();
  };
  // The frame bar is busy while its maximum is still 0, although the label already gives the
  // total.
  EXPECT_TRUE(saw("gifs 0/3 frames busy save hidden | Total 3 Frames"));
  EXPECT_TRUE(saw("gifs 0/3 frames 3/3 save hidden | 3/3Frame"));
  // When c.gif starts, a.gif is done and gone.gif has failed; both count, hence 2/3.
  EXPECT_TRUE(saw("gifs 2/3 frames busy save hidden | Total 2 Frames")) << "gone.gif counted";
  // The last report still finds the bars showing; they are hidden only once the run has ended.
  EXPECT_EQ(seen.back(), "gifs 3/3 frames 2/2 save hidden | 2/2Frame");
  for (const std::string& on : buttons)
    EXPECT_EQ(on, "Delete Selected Cancel Split") << "nothing else starts work meanwhile";

  EXPECT_EQ(dialogs.calls.back(), "information: Split finished: 2 of 3 GIFs done, 1 failed.\n" +
                                      dir.filePath(QStringLiteral("gone.gif")).toStdString() +
                                      " does not exist");
  EXPECT_EQ(bars(), "gifs hidden frames hidden save hidden");
  EXPECT_EQ(ui.lblSplitProgressFrameTips->text(), QStringLiteral("2/2Frame")) << "texts stay";
  // No row was clicked in this test: Save All Frames is on because the split itself leaves a GIF
  // shown.
  EXPECT_EQ(buttonsOn(), "Delete Selected Split Selected Save All Frames");
}

TEST_F(WorkProgress, ANewRunStartsWithoutTheLastRunsTexts) {
  const QString gone = dir.filePath(QStringLiteral("gone.gif"));
  openFiles({gif(QStringLiteral("a.gif"), 3), gone});
  selectFileRows({0});
  dialogs.confirmAnswers.push_back(true);
  dialogs.folderAnswers.push_back(out);
  ui.Button5->click();
  finishWork();
  // Makes sure there is an old text to clear; otherwise the check for an empty label below would
  // prove nothing.
  ASSERT_EQ(ui.lblSplitProgressFrameTips->text(), QStringLiteral("3/3Frame"));
  ui.Label2->setText(QStringLiteral("1 file ignored: not a GIF"));

  // A run with only the missing file never reports a frame count, so a count left in the label
  // could only come from the first run.
  selectFileRows({1});
  dialogs.confirmAnswers.push_back(true);
  dialogs.folderAnswers.push_back(out);
  ui.Button5->click();
  finishWork();

  EXPECT_EQ(ui.lblSplitProgressGIFTips->text(), gone + QStringLiteral(" does not exist"));
  EXPECT_EQ(ui.lblSplitProgressFrameTips->text(), QString()) << "not the last run's count";
  EXPECT_EQ(ui.Label2->text(), QString());
}

TEST_F(WorkProgress, ASaveShowsItsBarAndCancelledSaysWhatWasWritten) {
  // More frames than the pool holds in flight, so a cancel after the first leaves some unwritten.
  const int n = int(form.encoderPool().capacity()) * 4 + 16;
  openFiles({gif(QStringLiteral("long.gif"), std::size_t(n))});
  // A folder in the place of 1.png makes writing that file fail with "Is a directory", which the
  // end message must quote.
  ASSERT_TRUE(QDir(out).mkdir(QStringLiteral("1.png")));  // so the first frame fails
  selectFileRows({0});
  form.ListView1Click();
  std::string during;
  std::string buttonsDuring;
  // The first question is answered No, and the save must go on: otherwise the bar never reaches 2
  // and `cancel` never runs.
  AtReport goOn(
      form.work(), [&] { return ui.pbSaveProgress->value() >= 1; },
      [&] {
        during = "gifs " + barText(ui.pbSplitProgressGIFs) + " frames " +
                 barText(ui.pbSplitProgressFrames) + " save of " +
                 std::to_string(ui.pbSaveProgress->maximum());
        // `during` takes only the save bar's maximum, not barText, so that the bar is showing
        // needs its own check.
        EXPECT_FALSE(ui.pbSaveProgress->isHidden());
        buttonsDuring = buttonsOn();
        dialogs.confirmAnswers.push_back(false);
        ui.btnCancelSave->click();
      });
  // The bar counts frames that are dealt with, failed ones included: it stands at 2 with one frame
  // written and one failed.
  AtReport cancel(
      form.work(), [&] { return ui.pbSaveProgress->value() >= 2; },
      [&] {
        dialogs.confirmAnswers.push_back(true);
        ui.btnCancelSave->click();
      });
  dialogs.folderAnswers.push_back(out);
  ui.Button3->click();
  finishWork();
  ASSERT_TRUE(cancel.ran);

  EXPECT_EQ(during, "gifs hidden frames hidden save of " + std::to_string(n));
  EXPECT_EQ(buttonsDuring, "Delete Selected Cancel Save");
  // Cancelled at the second frame's report: frame 0 was written, frame 1 failed, no other began.
  const int written = pngsIn(out);
  EXPECT_EQ(written, 1);
  // The calls are not cleared after openFiles, so the list begins with its dialog. With a pool
  // capacity of 2, n is 24: 1 frame written, 1 failed and 22 never begun.
  EXPECT_EQ(
      dialogs.calls,
      (std::vector<std::string>{
          "openGifFiles", "pickFolder", "confirm: Cancel Save?", "confirm: Cancel Save?",
          "information: Save cancelled: " + std::to_string(written) + " of " + std::to_string(n) +
              " frames written; 1 could not be. " + out.toStdString() + "/1.png: Is a directory"}));
  EXPECT_EQ(bars(), "gifs hidden frames hidden save hidden");
  // Null means that no override cursor is left: the cancelled path must restore each one it set.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(buttonsOn(), "Delete Selected Split Selected Save All Frames");
}

}  // namespace
}  // namespace tindrel::test
