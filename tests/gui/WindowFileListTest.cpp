// The GIF file list's commands: "Open", "Select All", "Delete Selected", their keys, and the
// menu picture.
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>

#include "WindowFixture.h"
#include "window/about/ClickableLabel.h"

namespace tindrel::test {
namespace {

// Runs the list's commands by calling the form's click handlers and by sending keys, then compares
// the listed paths, the selection and the log of dialog calls. Answers to dialogs are queued
// before the command that asks for them. The log grows through a test, so a test clears it or
// expects everything since its start.
const QString kA = QStringLiteral("/gifs/a.gif");
const QString kB = QStringLiteral("/gifs/b.gif");
const QString kC = QStringLiteral("/gifs/c.gif");

using FileList = WindowTest;

TEST_F(FileList, OpenAppendsEveryChosenFileInOrderDuplicatesIncluded) {
  // B comes before A so that a sorted list would fail the check.
  openFiles({kB, kA});
  EXPECT_TRUE(ui.ListView1->showGrid());
  openFiles({kB});
  EXPECT_EQ(listedPaths(), (QStringList{kB, kA, kB}));
  EXPECT_EQ(ui.ListView1->item(0, 0)->text(), QString()) << "the row's caption stays empty";
  EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"openGifFiles", "openGifFiles"}));
}

TEST_F(FileList, CancelledOpenAddsNothing) {
  // An empty answer stands for a cancelled file dialog.
  openFiles({});
  EXPECT_EQ(ui.ListView1->rowCount(), 0);
  EXPECT_FALSE(ui.ListView1->showGrid());
}

struct DeleteCase {
  const char* name;
  std::vector<int> selected;
  bool answerYes;
  QStringList remaining;
  std::vector<std::string> asked;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DeleteCase.
void PrintTo(const DeleteCase& c, std::ostream* out) {
  *out << c.name;
}

class FileListDelete : public WindowTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(FileListDelete, DeletesOnlyWhatWasSelectedAndConfirmed) {
  const DeleteCase& c = GetParam();
  openFiles({kA, kB, kC});
  selectFileRows(c.selected);
  // Drops the "openGifFiles" entry, so that the log holds just what the delete asks.
  dialogs.calls.clear();
  dialogs.confirmAnswers.push_back(c.answerYes);
  EXPECT_EQ(ui.Button4->isEnabled(), !c.selected.empty()) << "on only with rows selected";
  // A direct call reaches the handler even while the button is disabled, which is how the
  // NothingSelected case gets its message.
  form.Button4Click();
  EXPECT_EQ(listedPaths(), c.remaining);
  EXPECT_EQ(dialogs.calls, c.asked);
  // Compared with the selection as it now is, so the check holds whether or not rows stay
  // selected.
  EXPECT_EQ(ui.Button4->isEnabled(), !form.selectedFileRows().empty()) << "after the command";
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    FileListDelete,
    ::testing::Values(
        DeleteCase{"NothingSelected", {}, true, {kA, kB, kC}, {"information: please select item!"}},
        DeleteCase{"AnsweredNo", {0, 2}, false, {kA, kB, kC}, {"confirm: Delete selected item?"}},
        DeleteCase{"AnsweredYes", {2, 0}, true, {kB}, {"confirm: Delete selected item?"}},
        DeleteCase{"AllRows", {0, 1, 2}, true, {}, {"confirm: Delete selected item?"}}),
    [](const ::testing::TestParamInfo<DeleteCase>& tested) {
      return std::string(tested.param.name);
    });

TEST_F(FileList, SelectAllSelectsEveryRowAndFocusesTheList) {
  // A widget has focus only in an active window, so the focus checks need this first.
  showActive();
  ui.Open->setFocus();
  form.Button7Click();
  EXPECT_TRUE(ui.ListView1->hasFocus()) << "also with an empty list";

  openFiles({kA, kB, kC});
  // The first call left the focus on the list; moving it away makes the second check count.
  ui.Open->setFocus();
  form.Button7Click();
  EXPECT_EQ(form.selectedFileRows(), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(ui.ListView1->hasFocus());
}

TEST_F(FileList, KeysOpenDeleteAndSelectAll) {
  showActive();
  ui.ListView1->setFocus();
  dialogs.gifFilesAnswers.push_back({kA, kB, kC});
  QTest::keyClick(ui.ListView1, Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(listedPaths(), (QStringList{kA, kB, kC}));

  QTest::keyClick(ui.ListView1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(form.selectedFileRows(), (std::vector<int>{0, 1, 2}));

  selectFileRows({1});
  dialogs.confirmAnswers.push_back(true);
  QTest::keyClick(ui.ListView1, Qt::Key_Delete);
  EXPECT_EQ(listedPaths(), (QStringList{kA, kC}));
  selectFileRows({});
  // No answer is queued for this press; the log compared at the end shows that it asked nothing.
  QTest::keyClick(ui.ListView1, Qt::Key_Delete);  // as its button: off with nothing selected

  ui.ListBox1->addItems({QStringLiteral(" 1 "), QStringLiteral(" 2 ")});
  ui.ListBox1->setFocus();
  QTest::keyClick(ui.ListBox1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(form.selectedFrameRows(), (std::vector<int>{0, 1}));
  QTest::keyClick(ui.ListBox1, Qt::Key_Delete);
  EXPECT_EQ(ui.ListBox1->count(), 2) << "Delete belongs to the file list only";

  EXPECT_EQ(dialogs.calls,
            (std::vector<std::string>{"openGifFiles", "confirm: Delete selected item?"}));
}

TEST_F(FileList, MenuPictureOpensThePopupMenuOnLeftAndRightClick) {
  showActive();
  QTest::mouseClick(ui.ImgList, Qt::LeftButton);
  EXPECT_TRUE(ui.PopupMenu1->isVisible());
  // Hidden again, or the check after the right click would pass on the menu still open from the
  // left click.
  ui.PopupMenu1->hide();

  const QPoint inside = ui.ImgList->rect().center();
  // The menu request is an event of its own, apart from the mouse press, and carries both the
  // local and the global position.
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, inside, ui.ImgList->mapToGlobal(inside));
  QApplication::sendEvent(ui.ImgList, &rightClick);
  EXPECT_TRUE(ui.PopupMenu1->isVisible());
  ui.PopupMenu1->hide();
}

}  // namespace
}  // namespace tindrel::test
