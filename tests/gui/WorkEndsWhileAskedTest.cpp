// A question about running work never outlives it: when the work ends while "Stop it and quit?"
// or a cancel question is open, the question closes by itself and the end message (and the
// results panel) follow it, never stacked on it; an answer given too late stops nothing, and
// nothing of that run reaches the next one.
#include <QDir>
#include <functional>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "window/common/QtDialogs.h"

namespace tindrel::test {
namespace {

enum class Job { Split, SaveAll, SaveSelected };
enum class Asked { Close, Cancel };

struct AskedCase {
  const char* name;
  Job job;
  Asked asked;
  bool yes;
};

void PrintTo(const AskedCase& c, std::ostream* out) {
  *out << c.name;
}

class WorkEndsWhileAsked : public WindowTest, public ::testing::WithParamInterface<AskedCase> {
 protected:
  static constexpr int kFrames = 5;

  WorkEndsWhileAsked() { form.work().setLockstep(true); }

  // Starts `job` on the shown GIF, writing into a new folder `name`.
  void start(Job job, const QString& name) {
    const QString out = dir.filePath(name);
    ASSERT_TRUE(QDir().mkpath(out));
    dialogs.folderAnswers.push_back(out);
    switch (job) {
      case Job::Split:
        selectFileRows({0});
        dialogs.confirmAnswers.push_back(true);
        form.Button5Click();
        break;
      case Job::SaveAll:
        form.Button3Click();
        break;
      case Job::SaveSelected:
        ui.ListBox1->selectAll();
        form.Button2Click();
        break;
    }
    ASSERT_TRUE(form.work().busy());
  }

  static std::string question(Job job, Asked asked) {
    const bool split = job == Job::Split;
    if (asked == Asked::Close)
      return split ? "confirm: A split is running. Stop it and quit?"
                   : "confirm: A save is running. Stop it and quit?";
    return split ? "confirm: Cancel Split?" : "confirm: Cancel Save?";
  }

  static std::string endMessage(Job job) {
    return job == Job::Split ? "information: Split Successfully" : "information: Save Successful";
  }

  // Every PNG under `name`, its subfolders included.
  int pngsUnder(const QString& name) const {
    int count = 0;
    QDir root(dir.filePath(name));
    for (const QString& sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      count += int(QDir(root.filePath(sub)).entryList({QStringLiteral("*.png")}).size());
    return count + int(root.entryList({QStringLiteral("*.png")}).size());
  }
};

TEST_P(WorkEndsWhileAsked, TheQuestionClosesWithTheWorkAndTheNextJobRunsInFull) {
  const AskedCase& c = GetParam();
  form.show();
  showGif(QStringLiteral("a.gif"), solidFramesGif(4, 4, std::vector<std::uint8_t>(kFrames, 1)));

  // At the work's first report the user asks; while the question is open the work ends.
  AtReport ask(
      form.work(), [] { return true; },
      [&] {
        // As the user's click does: an event of its own, after this report. In lockstep the
        // work takes at most one more step before it.
        QTimer::singleShot(0, &form, [&] {
          ASSERT_TRUE(form.work().busy());
          dialogs.confirmAnswers.push_back(c.yes);
          dialogs.whileAsked = [&] {
            finishWorkHere();
            EXPECT_FALSE(ui.SplitResults1->isVisible())
                << "the results wait for the question to close";
          };
          if (c.asked == Asked::Close)
            form.close();
          else if (c.job == Job::Split)
            form.Button8Click();
          else
            form.btnCancelSaveClick();
        });
      });
  dialogs.calls.clear();
  start(c.job, QStringLiteral("first"));
  finishWork();
  ASSERT_TRUE(ask.ran);
  ASSERT_FALSE(form.work().busy());

  // Whatever the user was about to answer, the question closed at the end: the window stays
  // and tells the end, as when no question was open.
  std::vector<std::string> expected;
  if (c.job == Job::Split)
    expected = {"confirm: Split selected item?", "pickFolder"};
  else
    expected = {"pickFolder"};
  expected.push_back(question(c.job, c.asked));
  expected.push_back("closeQuestion");
  expected.push_back(endMessage(c.job));  // after the question, never under it
  EXPECT_EQ(dialogs.calls, expected);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(ui.SplitResults1->isVisible(), c.job == Job::Split);
  EXPECT_EQ(pngsUnder(QStringLiteral("first")), kFrames) << "an answer after the end stops nothing";

  // A second job of each kind runs to its end; nothing of the first run's answer reaches it.
  form.show();
  for (Job next : {Job::Split, Job::SaveAll, Job::SaveSelected}) {
    dialogs.calls.clear();
    const QString name = QStringLiteral("next%1").arg(int(next));
    start(next, name);
    finishWork();
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.calls.back(), endMessage(next));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(pngsUnder(name), kFrames);
  }
}

// The real question box: closed from the window's side while it is open, it answers No at once.
TEST(QtQuestion, ClosesAsNoWhenItsWorkEnds) {
  QtDialogs dialogs;
  bool closedOpenBox = false;
  QTimer::singleShot(0, [&] {
    closedOpenBox = QApplication::activeModalWidget() != nullptr;
    dialogs.closeQuestion();
  });
  EXPECT_FALSE(dialogs.confirm(QStringLiteral("Cancel Split?")));
  EXPECT_TRUE(closedOpenBox);
  dialogs.closeQuestion();  // nothing open: nothing happens
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    WorkEndsWhileAsked,
    ::testing::Values(AskedCase{"SplitQuitYes", Job::Split, Asked::Close, true},
                      AskedCase{"SplitQuitNo", Job::Split, Asked::Close, false},
                      AskedCase{"SplitCancelYes", Job::Split, Asked::Cancel, true},
                      AskedCase{"SaveAllQuitYes", Job::SaveAll, Asked::Close, true},
                      AskedCase{"SaveAllCancelYes", Job::SaveAll, Asked::Cancel, true},
                      AskedCase{"SaveSelectedQuitYes", Job::SaveSelected, Asked::Close, true},
                      AskedCase{"SaveSelectedCancelYes", Job::SaveSelected, Asked::Cancel, true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tindrel::test
