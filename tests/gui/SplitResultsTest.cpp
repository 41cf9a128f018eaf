// The results panel of "Split Selected": a row per GIF of the run (done, cut short, failed,
// stopped), "Open Folder" through the dialogs, and "Retry Failed" for just the failed and
// stopped rows.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "WindowFixture.h"
#include "support/AnimDamage.h"

namespace tindrel::test {
namespace {

using Outcome = SplitResultRow::Outcome;

// These tests drive "Split Selected" through the window and read the outcome back from its results
// panel. Each test writes its input files, opens them in list order, calls split() with row
// numbers, and then compares the panel's rows, table cells and summary label with the dialog calls
// and the files on disk. Row numbers in the panel follow the order of the split, so the checks
// index rows by that order. A retry is started by clicking the panel's button and must be followed
// by finishWork() before the rows are read again.
class SplitResults : public WindowTest {
 protected:
  // The member initializer of `out` has run by the time this body does, so the folder can be made
  // here. Lockstep makes whatever a test does at a progress report land before the next step of
  // the split, which the cancel test below relies on.
  SplitResults() {
    QDir().mkpath(out);
    form.work().setLockstep(true);
  }

  void split(const std::vector<int>& rows) { splitRowsInto(rows, out); }

  // Copies the outcomes in row order, so that one comparison checks both the number of rows and
  // the state of each. Call it again after a retry, as an earlier copy does not change.
  std::vector<Outcome> outcomes() const {
    std::vector<Outcome> all;
    for (const SplitResultRow& row : ui.SplitResults1->rows())
      all.push_back(row.outcome);
    return all;
  }

  QPushButton* button(const char* name) { return childNamed<QPushButton>(*ui.SplitResults1, name); }
  QTableWidget* table() { return childNamed<QTableWidget>(*ui.SplitResults1, "resultsTable"); }

  QString out = dir.filePath(QStringLiteral("out"));
};

TEST_F(SplitResults, ListsEveryGifOfTheRunAndRetriesOnlyTheFailedOnes) {
  std::vector<std::uint8_t> cut = solidFramesGif(4, 4, {0, 1, 2});
  // Losing four bytes damages only the last frame, which is still written as far as it was read.
  // That is why this row is cut short yet counts 3 frames.
  cut.resize(cut.size() - 4);  // inside the last frame
  const QString missing = dir.filePath(QStringLiteral("gone.gif"));
  const QString broken = writeFile(QStringLiteral("broken.gif"), {'n', 'o', 't'});
  openFiles({writeFile(QStringLiteral("good.gif"), solidFramesGif(4, 4, {0, 1})), missing,
             writeFile(QStringLiteral("cut.gif"), cut), broken});
  split({0, 1, 2, 3});

  EXPECT_TRUE(ui.SplitResults1->isVisible());
  const auto& rows = ui.SplitResults1->rows();
  // An ASSERT, because the checks below index up to rows[3] and must not run on a shorter list.
  ASSERT_EQ(outcomes(), (std::vector<Outcome>{Outcome::Done, Outcome::Failed, Outcome::CutShort,
                                              Outcome::Failed}));
  EXPECT_EQ(rows[0].framesWritten, 2u);
  EXPECT_EQ(rows[0].folder, out + QStringLiteral("/Split-good.gif"));
  EXPECT_EQ(rows[1].reason, missing + QStringLiteral(" does not exist"));
  EXPECT_EQ(rows[1].folder, out);  // none of its own
  EXPECT_EQ(rows[2].framesWritten, 3u);
  EXPECT_TRUE(rows[2].reason.contains(QStringLiteral("ends early")))
      << rows[2].reason.toStdString();
  EXPECT_TRUE(rows[3].reason.startsWith(broken)) << rows[3].reason.toStdString();
  EXPECT_EQ(table()->rowCount(), 4);
  EXPECT_EQ(table()->item(2, 1)->text(), QStringLiteral("Cut short"));
  // Frames written out of frames in the GIF.
  EXPECT_EQ(table()->item(0, 2)->text(), QStringLiteral("2/2"));

  // The missing GIF appears and the broken one is mended: only those two are split again, and
  // their rows are updated in place; the rest of the run stays listed.
  writeFile(QStringLiteral("gone.gif"), solidFramesGif(4, 4, {3}));
  writeFile(QStringLiteral("broken.gif"), solidFramesGif(4, 4, {2, 1, 0}));
  // Marks the end of the calls logged so far, so that the slice compared below holds just what the
  // retry caused.
  const std::size_t asked = dialogs.calls.size();
  button("resultsRetryFailed")->click();
  finishWork();
  // No question: the run's folder and rows are already chosen.
  EXPECT_EQ(std::vector<std::string>(dialogs.calls.begin() + long(asked), dialogs.calls.end()),
            std::vector<std::string>{"information: Split finished: 3 of 4 GIFs done, 1 cut "
                                     "short.\n" +
                                     rows[2].gifPath.toStdString() + ": " +
                                     rows[2].reason.toStdString()});
  // A retry that appended its results would give 6 rows here instead of 4.
  ASSERT_EQ(ui.SplitResults1->rows().size(), 4u);
  EXPECT_EQ(ui.SplitResults1->rows()[1].gifPath, missing);
  EXPECT_EQ(ui.SplitResults1->rows()[3].gifPath, broken);
  EXPECT_EQ(outcomes(),
            (std::vector<Outcome>{Outcome::Done, Outcome::Done, Outcome::CutShort, Outcome::Done}));
  EXPECT_EQ(childNamed<QLabel>(*ui.SplitResults1, "resultsSummary")->text(),
            QStringLiteral("4 GIFs: 3 done, 1 cut short, 0 failed, 0 stopped"));
  // The row cut short remains, but it does not count as one to retry, so the button goes off.
  EXPECT_FALSE(button("resultsRetryFailed")->isEnabled());
  // Files are numbered from 0: the mended one-frame GIF ends at 0.png and the three-frame one at
  // 2.png.
  EXPECT_TRUE(QFile::exists(out + QStringLiteral("/Split-gone.gif/0.png")));
  EXPECT_TRUE(QFile::exists(out + QStringLiteral("/Split-broken.gif/2.png")));
}

// The end message and the panel count alike and name every file not done, the missing one
// too; reasons are read whole; a run with other files than GIFs says "animations"; one frame is
// "1 frame".
TEST_F(SplitResults, TheEndMessageAndThePanelCountAlikeAndNameEveryFile) {
  std::vector<std::uint8_t> cut = solidFramesGif(4, 4, {0});
  cut.resize(cut.size() - 4);  // inside its only frame, which is read as far as it goes
  const QString gone = dir.filePath(QStringLiteral("gone.gif"));
  const QString text = writeFile(QStringLiteral("notes.gif"), {'n', 'o', 't', 'e', 's'});
  const QString cutPath = writeFile(QStringLiteral("cut.gif"), cut);
  const QString good = writeFile(QStringLiteral("good.gif"), solidFramesGif(4, 4, {0, 1}));
  const QString still = writeFile(QStringLiteral("still.png"), {'n', 'o'});
  openFiles({good, text, gone, cutPath});
  split({0, 1, 2, 3});

  ASSERT_EQ(dialogs.ends.size(), 1u);
  const auto& rows = ui.SplitResults1->rows();
  ASSERT_EQ(rows.size(), 4u);
  // The lines expected in the message, in row order and without the finished GIF. The first is
  // taken from the panel because its wording comes from the reader; a check below makes sure that
  // it starts with the file's path.
  const QStringList named = {
      rows[1].reason, gone + QStringLiteral(" does not exist"),
      cutPath + QStringLiteral(": the file ends early: 1 frame could be read")};
  EXPECT_EQ(dialogs.ends[0].text,
            QStringLiteral("Split finished: 1 of 4 GIFs done, 1 cut short, 2 failed.\n") +
                named.join(QLatin1Char('\n')));
  // The same lines as in the message, without its headline.
  EXPECT_EQ(dialogs.ends[0].failures, named.join(QLatin1Char('\n')));
  EXPECT_TRUE(rows[1].reason.startsWith(text));
  EXPECT_EQ(childNamed<QLabel>(*ui.SplitResults1, "resultsSummary")->text(),
            QStringLiteral("4 GIFs: 1 done, 1 cut short, 2 failed, 0 stopped"));
  EXPECT_TRUE(table()->wordWrap()) << "reasons are wrapped, never cut";
  EXPECT_EQ(table()->item(3, 3)->text(),
            rows[3].folder + QStringLiteral(" \u2014 ") + rows[3].reason);

  // Opening adds to the list, so this file becomes row 4 after the four already there.
  openFiles({still});
  split({0, 4});
  // Just the first line is compared. The message leaves out a count of zero, here the one cut
  // short, while the panel's summary gives all four counts.
  EXPECT_EQ(dialogs.ends.back().text.section(QLatin1Char('\n'), 0, 0),
            QStringLiteral("Split finished: 1 of 2 animations done, 1 failed."));
  EXPECT_EQ(childNamed<QLabel>(*ui.SplitResults1, "resultsSummary")->text(),
            QStringLiteral("2 animations: 1 done, 0 cut short, 1 failed, 0 stopped"));
  EXPECT_EQ(table()->horizontalHeaderItem(0)->text(), QStringLiteral("Animation"));
}

// A cut APNG and a WebP whose frame does not decode are rows cut short, as a cut GIF is.
TEST_F(SplitResults, CutAndDamagedAnimationsAreCutShort) {
  const std::vector<std::uint8_t> png = animCorpusBytes("generated/p05.png");
  const std::vector<std::uint8_t> webp = animCorpusBytes("generated/v01.webp");
  openFiles({writeFile(QStringLiteral("cut.png"), {png.begin(), png.begin() + 7100}),
             writeFile(QStringLiteral("damaged.webp"), withWebpAlphaMethodBroken(webp, 0))});
  split({0, 1});

  const auto& rows = ui.SplitResults1->rows();
  ASSERT_EQ(outcomes(), (std::vector<Outcome>{Outcome::CutShort, Outcome::CutShort}));
  EXPECT_EQ(rows[0].framesWritten, 5u);
  EXPECT_EQ(rows[1].framesWritten, 1u);
  // The same wording serves both kinds of damage, whether bytes are missing or a frame does not
  // decode.
  for (const SplitResultRow& row : rows)
    EXPECT_TRUE(row.reason.contains(QStringLiteral("ends early"))) << row.reason.toStdString();
  EXPECT_EQ(childNamed<QLabel>(*ui.SplitResults1, "resultsSummary")->text(),
            QStringLiteral("2 animations: 0 done, 2 cut short, 0 failed, 0 stopped"));
}

TEST_F(SplitResults, AStoppedRunListsTheGifCutOffAndThoseNeverStartedAndRetriesBoth) {
  // Scaled to the encoder pool, so that a cancel after the first frame leaves some unwritten: a
  // capacity of 8 gives 8 * 4 + 16 = 48 frames.
  const int frames = int(form.encoderPool().capacity()) * 4 + 16;
  openFiles({writeFile(QStringLiteral("long.gif"),
                       solidFramesGif(64, 64, std::vector<std::uint8_t>(std::size_t(frames), 1))),
             writeFile(QStringLiteral("next.gif"), solidFramesGif(4, 4, {0, 1}))});
  dialogs.confirmAnswers.push_back(true);  // "Cancel Split?"
  // Must exist before the split starts, as it acts from within the run: at a report where the bar
  // shows at least one frame, it presses cancel, which takes the answer queued above.
  AtReport cancel(
      form.work(), [this] { return ui.pbSplitProgressFrames->value() >= 1; },
      [this] { form.Button8Click(); });
  split({0, 1});
  ASSERT_TRUE(cancel.ran);
  ASSERT_EQ(outcomes(), (std::vector<Outcome>{Outcome::Stopped, Outcome::Stopped}));
  const auto& rows = ui.SplitResults1->rows();
  EXPECT_GE(rows[0].framesWritten, 1u);
  EXPECT_LT(rows[0].framesWritten, std::size_t(frames));
  // The total is known from opening the GIF, even though the run stopped before writing all of it.
  EXPECT_EQ(rows[0].frameCount, std::size_t(frames));
  EXPECT_EQ(rows[1].frameCount, 0u);  // never opened

  button("resultsRetryFailed")->click();
  finishWork();
  EXPECT_EQ(outcomes(), (std::vector<Outcome>{Outcome::Done, Outcome::Done}));
  // The stopped GIF ends with its full count, not just the frames that were left over.
  EXPECT_EQ(ui.SplitResults1->rows()[0].framesWritten, std::size_t(frames));
}

TEST_F(SplitResults, OpenFolderAndADoubleClickOpenTheRowsFolderAndTheMenuShowsItAgain) {
  EXPECT_FALSE(ui.ShowResults1->isEnabled());  // no split yet
  openFiles({writeFile(QStringLiteral("a.gif"), solidFramesGif(4, 4, {0})),
             dir.filePath(QStringLiteral("missing.gif"))});
  split({0, 1});
  // Picks the missing GIF's row. It has no folder of its own, so the button opens the run's
  // folder.
  table()->setCurrentCell(1, 0);
  button("resultsOpenFolder")->click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.SplitResults1));
  // The rectangle is in viewport coordinates, so the mouse events go to the viewport and not to
  // the table.
  const QPoint cell = table()->visualItemRect(table()->item(0, 0)).center();
  // The press makes this the cell last pressed; Qt's item views treat a double click on a
  // different cell as a plain press.
  QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
  QTest::mouseDClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
  // Opening the files and splitting were logged too, so only the last two calls are taken: the
  // button's, then the double click's.
  const std::vector<std::string> opened(dialogs.calls.end() - 2, dialogs.calls.end());
  EXPECT_EQ(opened,
            (std::vector<std::string>{"openFolder: " + out.toStdString(),
                                      "openFolder: " + out.toStdString() + "/Split-a.gif"}));

  // Closing only hides the panel: its two rows are still there when the menu shows it again.
  ui.SplitResults1->close();
  EXPECT_TRUE(ui.ShowResults1->isEnabled());
  ui.ShowResults1->trigger();
  EXPECT_TRUE(ui.SplitResults1->isVisible());
  EXPECT_EQ(ui.SplitResults1->rows().size(), 2u);
}

}  // namespace
}  // namespace tindrel::test
