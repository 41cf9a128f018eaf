// The results panel of "Split Selected": a row per GIF of the run (done, cut short, failed,
// stopped), "Open Folder" through the dialogs, and "Retry Failed" for just the failed and
// stopped rows.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>

#include "WindowFixture.h"

namespace tindrel::test {
namespace {

using Outcome = SplitResultRow::Outcome;

class SplitResults : public WindowTest {
 protected:
  // The output folder's path is a member initialised before this body runs, so it can be created
  // here.
  SplitResults() {
    QDir().mkpath(out);
    form.work().setLockstep(true);
  }

  void split(const std::vector<int>& rows) { splitRowsInto(rows, out); }

  // Reduces the panel's rows to their outcomes in display order, so that a whole run can be
  // compared in one expectation.
  std::vector<Outcome> outcomes() const {
    std::vector<Outcome> all;
    for (const SplitResultRow& row : ui.SplitResults1->rows())
      all.push_back(row.outcome);
    return all;
  }

  // Finds the panel's widgets by object name, so renaming one in the panel breaks these tests at
  // run time, not at compile time.
  QPushButton* button(const char* name) { return childNamed<QPushButton>(*ui.SplitResults1, name); }
  QTableWidget* table() { return childNamed<QTableWidget>(*ui.SplitResults1, "resultsTable"); }

  QString out = dir.filePath(QStringLiteral("out"));
};

// Four GIFs cover the outcomes: good, missing, cut short and not a GIF. Results keep the order in
// which the files were opened, so row numbers can be used directly.
TEST_F(SplitResults, ListsEveryGifOfTheRunAndRetriesOnlyTheFailedOnes) {
  std::vector<std::uint8_t> cut = solidFramesGif(4, 4, {0, 1, 2});
  // Dropping 4 bytes removes the trailer and the end of the last frame's data. The frame still
  // counts as written, so the row below shows 3 frames and "Cut short", not a failure.
  cut.resize(cut.size() - 4);  // inside the last frame
  const QString missing = dir.filePath(QStringLiteral("gone.gif"));
  const QString broken = writeFile(QStringLiteral("broken.gif"), {'n', 'o', 't'});
  openFiles({writeFile(QStringLiteral("good.gif"), solidFramesGif(4, 4, {0, 1})), missing,
             writeFile(QStringLiteral("cut.gif"), cut), broken});
  split({0, 1, 2, 3});

  EXPECT_TRUE(ui.SplitResults1->isVisible());
  // The end message stays as it was; the panel adds to it.
  ASSERT_EQ(dialogs.ends.size(), 1u);
  // The cut GIF counts as split along with the good one; the missing and the broken one make up
  // the other two.
  EXPECT_TRUE(dialogs.ends[0].text.startsWith(QStringLiteral("Split finished: 2 of 4 GIFs")));
  const auto& rows = ui.SplitResults1->rows();
  ASSERT_EQ(outcomes(), (std::vector<Outcome>{Outcome::Done, Outcome::Failed, Outcome::CutShort,
                                              Outcome::Failed}));
  EXPECT_EQ(rows[0].framesWritten, 2u);
  EXPECT_EQ(rows[0].folder, out + QStringLiteral("/Split-good.gif"));
  EXPECT_EQ(rows[1].reason, missing + QStringLiteral(" does not exist"));
  // A GIF that could not be opened gets no folder, so its row points to the run's output folder.
  EXPECT_EQ(rows[1].folder, out);  // none of its own
  EXPECT_EQ(rows[2].framesWritten, 3u);
  EXPECT_TRUE(rows[2].reason.contains(QStringLiteral("ends early")))
      << rows[2].reason.toStdString();
  EXPECT_TRUE(rows[3].reason.startsWith(broken)) << rows[3].reason.toStdString();
  EXPECT_EQ(table()->rowCount(), 4);
  // Column 1 holds the outcome and column 2 the frames written out of the total.
  EXPECT_EQ(table()->item(2, 1)->text(), QStringLiteral("Cut short"));
  EXPECT_EQ(table()->item(0, 2)->text(), QStringLiteral("2/2"));

  // The missing GIF appears and the broken one is mended: only those two are split again.
  writeFile(QStringLiteral("gone.gif"), solidFramesGif(4, 4, {3}));
  writeFile(QStringLiteral("broken.gif"), solidFramesGif(4, 4, {2, 1, 0}));
  // Remembers how many calls came before, so that the comparison below sees just those made by the
  // retry.
  const std::size_t asked = dialogs.calls.size();
  button("resultsRetryFailed")->click();
  finishWork();
  // No question: the run's folder and rows are already chosen.
  EXPECT_EQ(std::vector<std::string>(dialogs.calls.begin() + long(asked), dialogs.calls.end()),
            std::vector<std::string>{"information: Split Successfully"});
  // The retry's rows replace the old list: the two GIFs that had succeeded are gone from it.
  ASSERT_EQ(ui.SplitResults1->rows().size(), 2u);
  EXPECT_EQ(ui.SplitResults1->rows()[0].gifPath, missing);
  EXPECT_EQ(ui.SplitResults1->rows()[1].gifPath, broken);
  EXPECT_EQ(outcomes(), (std::vector<Outcome>{Outcome::Done, Outcome::Done}));
  // With no failed or stopped row left there is nothing to retry.
  EXPECT_FALSE(button("resultsRetryFailed")->isEnabled());
  EXPECT_TRUE(QFile::exists(out + QStringLiteral("/Split-gone.gif/0.png")));
  // Files are numbered from 0, so 2.png is the third and last frame.
  EXPECT_TRUE(QFile::exists(out + QStringLiteral("/Split-broken.gif/2.png")));
}

TEST_F(SplitResults, AStoppedRunListsTheGifCutOffAndThoseNeverStartedAndRetriesBoth) {
  // The length grows with the encoder pool so that frames are still unwritten when the cancel
  // arrives; with a capacity of 8 it is 8 * 4 + 16 = 48. A shorter GIF might finish first and end
  // up as Done.
  const int frames = int(form.encoderPool().capacity()) * 4 + 16;
  openFiles({writeFile(QStringLiteral("long.gif"),
                       solidFramesGif(64, 64, std::vector<std::uint8_t>(std::size_t(frames), 1))),
             writeFile(QStringLiteral("next.gif"), solidFramesGif(4, 4, {0, 1}))});
  // Must be queued before the split starts, because the question comes up while it runs. With no
  // answer the scripted dialog says No and the split would go on.
  dialogs.confirmAnswers.push_back(true);  // "Cancel Split?"
  // Cancels once the progress bar shows a frame, so the first GIF is stopped part of the way
  // through.
  AtReport cancel(
      form.work(), [this] { return ui.pbSplitProgressFrames->value() >= 1; },
      [this] { form.Button8Click(); });
  split({0, 1});
  // If the cancel never happened, the outcomes below would say nothing about stopping.
  ASSERT_TRUE(cancel.ran);
  ASSERT_EQ(outcomes(), (std::vector<Outcome>{Outcome::Stopped, Outcome::Stopped}));
  const auto& rows = ui.SplitResults1->rows();
  EXPECT_GE(rows[0].framesWritten, 1u);
  EXPECT_LT(rows[0].framesWritten, std::size_t(frames));
  EXPECT_EQ(rows[0].frameCount, std::size_t(frames));
  // The frame count is learned on opening, so 0 tells a GIF that was never started from one cut
  // off midway.
  EXPECT_EQ(rows[1].frameCount, 0u);  // never opened

  button("resultsRetryFailed")->click();
  finishWork();
  EXPECT_EQ(outcomes(), (std::vector<Outcome>{Outcome::Done, Outcome::Done}));
  // The retry splits the stopped GIF from its beginning: the count is the full number of frames,
  // not the remainder.
  EXPECT_EQ(ui.SplitResults1->rows()[0].framesWritten, std::size_t(frames));
}

TEST_F(SplitResults, OpenFolderAndADoubleClickOpenTheRowsFolderAndTheMenuShowsItAgain) {
  EXPECT_FALSE(ui.ShowResults1->isEnabled());  // no split yet
  openFiles({writeFile(QStringLiteral("a.gif"), solidFramesGif(4, 4, {0})),
             dir.filePath(QStringLiteral("missing.gif"))});
  split({0, 1});
  // Row 1 is the missing GIF, so the button must fall back to the run's output folder.
  table()->setCurrentCell(1, 0);
  button("resultsOpenFolder")->click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.SplitResults1));
  // Item rectangles are in viewport coordinates, so the mouse events go to the viewport and not to
  // the table.
  const QPoint cell = table()->visualItemRect(table()->item(0, 0)).center();
  // Moves the current row from 1 to 0 before the double click.
  QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
  QTest::mouseDClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
  // The last two calls are the button's and the double click's, in that order.
  const std::vector<std::string> opened(dialogs.calls.end() - 2, dialogs.calls.end());
  EXPECT_EQ(opened,
            (std::vector<std::string>{"openFolder: " + out.toStdString(),
                                      "openFolder: " + out.toStdString() + "/Split-a.gif"}));

  // Closing hides the panel but keeps its rows, so the menu action can bring back the same results
  // without another split.
  ui.SplitResults1->close();
  EXPECT_TRUE(ui.ShowResults1->isEnabled());
  ui.ShowResults1->trigger();
  EXPECT_TRUE(ui.SplitResults1->isVisible());
  EXPECT_EQ(ui.SplitResults1->rows().size(), 2u);
}

}  // namespace
}  // namespace tindrel::test
