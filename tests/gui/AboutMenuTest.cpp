#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QWindow>

#include "WindowFixture.h"  // the real main window
#include "window/about/ProductIdentity.h"
#include "window/about/UnitAbout.h"
#include "window/about/UnitCommon.h"
#include "window/app/Unit1.h"

namespace {

using namespace tindrel::identity;

class AboutMenuTest : public tindrel::test::WindowTest {
 protected:
  int aboutWindowCount() const {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      count += qobject_cast<TfrmAbout*>(w) != nullptr;
    return count;
  }

  ShellOpenRecorder shell;
  TfrmAbout about;
};

TEST_F(AboutMenuTest, WebEntriesOpenTheirPages) {
  const struct {
    QAction* entry;
    const char* page;
  } entries[] = {
      {ui.OnlineHelp1, kUserGuidePage},
      {ui.CheckForUpdate1, kProductPage},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(e.entry->text().toStdString());
    const int before = shell.targets().size();
    e.entry->trigger();
    EXPECT_EQ(shell.targets().mid(before), QStringList{QString::fromUtf8(e.page)});
  }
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
  EXPECT_EQ(about.windowHandle()->transientParent(), form.windowHandle());
  EXPECT_EQ(tindrel::test::childNamed<QLabel>(about, "lblVersion")->text(),
            QStringLiteral("Version: 1.8.8.8"));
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
