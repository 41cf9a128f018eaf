/*
 * Triggers the main window's menu actions for the guide, the update check and the about window,
 * and checks what each opens or shows. Addresses sent to the shell land in a recorder, and message
 * boxes land in the call list of the shared window fixture. The about window is created beside the
 * main form and is unknown to it until a test calls setAboutWindow, which has to happen before the
 * About action can show anything.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QUrl>
#include <QWindow>

#include "WindowFixture.h"  // the real main window
#include "window/about/ProductIdentity.h"
#include "window/about/UnitAbout.h"
#include "window/about/UnitCommon.h"
#include "window/about/UserGuide.h"
#include "window/app/Unit1.h"

namespace {

using namespace tindrel::identity;

class AboutMenuTest : public tindrel::test::WindowTest {
 protected:
  // Hidden windows count too, since Qt lists every top-level widget. The fixture's own window is
  // therefore always included, and a result of 1 means that no second one was created.
  int aboutWindowCount() const {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      count += qobject_cast<TfrmAbout*>(w) != nullptr;
    return count;
  }

  // Declared before the window, so it is destroyed after it.
  ShellOpenRecorder shell;
  TfrmAbout about;
};

TEST_F(AboutMenuTest, HelpOpensTheGuideShippedWithTheProgramAndUpdateSaysTheVersion) {
  const QString guide = tindrel::userGuidePath();
  ASSERT_FALSE(guide.isEmpty()) << "the guide is found from the build folder";
  EXPECT_TRUE(guide.endsWith(QStringLiteral("/guide/index.html")));
  ui.OnlineHelp1->trigger();
  EXPECT_EQ(shell.targets(), QStringList{QUrl::fromLocalFile(guide).toString()});
  EXPECT_TRUE(shell.targets().front().startsWith(QStringLiteral("file:///")));

  dialogs.calls.clear();
  ui.CheckForUpdate1->trigger();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test and
  // the rest of the message stays free.
  EXPECT_EQ(dialogs.calls.front().rfind(
                "information: Tindrel " + std::string(kVersion) + " is installed. ", 0),
            0u)
      << dialogs.calls.front();
  EXPECT_EQ(shell.targets().size(), 1) << "nothing opened for the update";
  EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutMenuTest, AboutTwiceShowsTheSameSingleWindowOverTheMainWindow) {
  form.setAboutWindow(&about);
  form.setGeometry(60, 40, 616, 496);
  form.show();

  ui.About1->trigger();
  ASSERT_TRUE(about.isVisible());
  EXPECT_FALSE(about.isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The transient parent is what keeps the about window above the main one without making it
  // modal.
  EXPECT_EQ(about.windowHandle()->transientParent(), form.windowHandle());
  EXPECT_EQ(tindrel::test::childNamed<QLabel>(about, "lblVersion")->text(),
            QStringLiteral("Version: 1.8.8.8"));
  // The tolerance covers integer rounding of the centres and small shifts in placement; an offset
  // of 2 by 2 still passes.
  const QPoint offset = about.geometry().center() - form.geometry().center();
  EXPECT_LE(offset.manhattanLength(), 4) << "off centre by " << offset.x() << "," << offset.y();

  ui.About1->trigger();
  EXPECT_TRUE(about.isVisible());
  EXPECT_EQ(aboutWindowCount(), 1);
  EXPECT_TRUE(shell.targets().isEmpty());
}

TEST_F(AboutMenuTest, AboutWithoutAWindowDoesNothing) {
  ui.About1->trigger();
  EXPECT_FALSE(about.isVisible());
}

}  // namespace
