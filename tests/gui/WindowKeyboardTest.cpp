// The keyboard does what the mouse does: moving through the GIF file list loads each GIF, the
// menu icon opens from the keyboard, keyboard focus looks unlike hover, F1 opens the help.
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>

#include <QUrl>

#include "WindowFixture.h"
#include "window/about/ClickableLabel.h"
#include "window/about/ProductIdentity.h"
#include "window/about/UnitCommon.h"
#include "window/about/UserGuide.h"
#include "window/app/Theme.h"

namespace tindrel::test {
namespace {

// Sends real key events to the active main window and checks that they load files, open the menu
// and the help, and leave a visible mark on the focused control. Loading is read from the frame
// total, and the looks are compared as grabbed images, where a single differing pixel is enough.
// Setup needs the window to become active, because focus and its drawing depend on that. The last
// test also applies the application-wide theme and takes it back when it ends.
class WindowKeyboard : public WindowTest {
 protected:
  // A fatal failure inside a helper returns only from that helper; the wrapper passes it on, so
  // the test body does not run in an inactive window.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(showActive()); }
  // Also reached when an assertion ends a test while the menu is still open.
  void TearDown() override { ui.PopupMenu1->hide(); }
};

TEST_F(WindowKeyboard, MovingTheCurrentFileRowLoadsThatGif) {
  openFiles({writeFile(QStringLiteral("one.gif"), solidFramesGif(4, 4, {0})),
             writeFile(QStringLiteral("two.gif"), solidFramesGif(4, 4, {1, 1})),
             writeFile(QStringLiteral("three.gif"), solidFramesGif(4, 4, {2, 2, 2}))});
  ui.ListView1->setFocus();
  ui.ListView1->setCurrentCell(0, 1);
  // Starts from row 0, loaded by a click, so that the first Down has a row to leave.
  form.ListView1Click();
  struct Step {
    Qt::Key key;
    const char* total;
  };
  // The rows reached are 1, 2, 1, 0 and 0, and each GIF has one frame more than its row number.
  // The last Up is at the top already and must keep the GIF loaded.
  const Step steps[] = {{Qt::Key_Down, "Total 2 Frames"},
                        {Qt::Key_End, "Total 3 Frames"},
                        {Qt::Key_Up, "Total 2 Frames"},
                        {Qt::Key_Home, "Total 1 Frames"},
                        {Qt::Key_Up, "Total 1 Frames"}};
  for (const Step& step : steps) {
    QTest::keyClick(ui.ListView1, step.key);
    EXPECT_EQ(ui.Label1->text(), QString::fromLatin1(step.total)) << step.key;
  }
  // The selection has moved along with the current row and not grown on the way.
  EXPECT_EQ(form.selectedFileRows(), (std::vector<int>{0}));
}

TEST_F(WindowKeyboard, TheMenuOpensAtItsIconFromTheKeyboard) {
  EXPECT_NE(ui.ImgList->focusPolicy() & Qt::TabFocus, 0);
  const QPoint belowIcon = ui.ImgList->mapToGlobal(QPoint(0, ui.ImgList->height()));
  struct Case {
    const char* what;
    QWidget* target;
    Qt::Key key;
  };
  const Case cases[] = {{"Space on the icon", ui.ImgList, Qt::Key_Space},
                        {"Enter on the icon", ui.ImgList, Qt::Key_Return},
                        {"the Menu key anywhere", ui.ListBox1, Qt::Key_Menu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(c.target, c.key);
    ASSERT_TRUE(ui.PopupMenu1->isVisible());
    // The horizontal and vertical offsets together may be at most 2 pixels.
    EXPECT_LE((ui.PopupMenu1->pos() - belowIcon).manhattanLength(), 2);
    // Left open, the menu would make the next case's visibility check pass without its key.
    ui.PopupMenu1->hide();
  }
}

TEST_F(WindowKeyboard, KeyboardFocusAndHoverAreDrawnDifferently) {
  ClickableLabel* icon = ui.ImgList;
  ui.ListBox1->setFocus();
  const QImage plain = icon->grab().toImage();
  icon->setFocus(Qt::TabFocusReason);
  const QImage focused = icon->grab().toImage();
  // Focus leaves the icon again, so the next image shows hover alone.
  ui.ListBox1->setFocus();
  // The enter event is sent by hand, so the real pointer need not be over the icon.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), icon->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(icon, &enter);
  const QImage hovered = icon->grab().toImage();
  EXPECT_NE(focused, plain);
  EXPECT_NE(hovered, plain);
  EXPECT_NE(hovered, focused);
}

TEST_F(WindowKeyboard, F1OpensTheUserGuide) {
  // Created before the key press, as its list of targets is what the check reads.
  const ShellOpenRecorder shell;
  QTest::keyClick(ui.ListView1, Qt::Key_F1);
  EXPECT_EQ(shell.targets(), QStringList{QUrl::fromLocalFile(userGuidePath()).toString()});
}

}  // namespace
}  // namespace tindrel::test

namespace tindrel::test {
namespace {

// Each control Tab reaches looks different while it has the keyboard, in the window's own
// theme: the user always sees where the keys go.
TEST_F(WindowKeyboard, EveryTabStopShowsItsFocus) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // The theme goes again however the test ends, so no later test runs in it.
  struct ThemeUndone {
    QApplication* app;
    // Taken when the guard is built, which is before the theme is applied, so it holds the palette
    // to go back to.
    QPalette before = QApplication::palette();
    ~ThemeUndone() {
      app->setStyleSheet(QString());
      QApplication::setPalette(before);
    }
  } undone{app};
  QString reason;
  ASSERT_TRUE(applyTheme(*app, &reason)) << reason.toStdString();
  showActive();
  showGif(QStringLiteral("tab.gif"), solidFramesGif(8, 8, {0, 1}));
  // Owned by the window. It joins the focus chain as well, so the search below has to leave it
  // out.
  QWidget* parking = new QWidget(&form);  // takes the focus between the looks
  parking->setFocusPolicy(Qt::StrongFocus);
  parking->setFixedSize(1, 1);
  parking->show();
  std::vector<QWidget*> stops;
  // The focus chain is a ring, so the walk ends when it comes back to the window itself.
  for (QWidget* next = form.nextInFocusChain(); next != &form; next = next->nextInFocusChain()) {
    if (next != parking && next->isVisible() && next->isEnabled() &&
        (next->focusPolicy() & Qt::TabFocus) && !next->isWindow())
      stops.push_back(next);
  }
  // Guards the loop below, which would pass without checking anything if no stops were found.
  ASSERT_GE(stops.size(), 8u);
  for (QWidget* stop : stops) {
    parking->setFocus(Qt::TabFocusReason);
    // Lets the focus change and what follows from it be handled before the image is taken.
    QApplication::processEvents();
    const QImage without = stop->grab().toImage();
    stop->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage with = stop->grab().toImage();
    EXPECT_NE(with, without) << stop->objectName().toStdString() << " ("
                             << stop->metaObject()->className() << ") shows no focus";
  }
}

}  // namespace
}  // namespace tindrel::test
