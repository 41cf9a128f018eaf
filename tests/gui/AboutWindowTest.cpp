/*
 * Drives the about window with simulated clicks and keys and checks its links, texts, fonts,
 * layout and placement. One table describes the labels from top to bottom, and most tests loop
 * over it, working out from each row's link whether the label should be visible and what it should
 * open. A recorder takes the place of the desktop and keeps adding to one list, so tests compare
 * only the entries added since their last step. The window is shown before each fixture test
 * begins, because showing it is what fills in the texts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <memory>
#include <optional>

#include "WindowFixture.h"  // readable QString and QColor in failures
#include "window/about/ClickableLabel.h"
#include "window/about/ProductIdentity.h"
#include "window/about/UnitAbout.h"
#include "window/about/UnitCommon.h"

namespace {

using namespace tindrel::identity;

// No test of this program may reach the real desktop: every ShellOpen lands here unless a
// test has put a recorder of its own on top.
class NoDesktopEnvironment : public ::testing::Environment {
 public:
  // Created before the first test and released after the last, so it also covers tests that have
  // no recorder of their own, such as the placement test at the end.
  void SetUp() override { guard_ = std::make_unique<ShellOpenRecorder>(); }
  void TearDown() override { guard_.reset(); }

 private:
  std::unique_ptr<ShellOpenRecorder> guard_;
};
// Registration happens during static initialisation, before the tests run. GoogleTest takes
// ownership of the object, so it must not be deleted here.
[[maybe_unused]] auto* const noDesktop =
    ::testing::AddGlobalTestEnvironment(new NoDesktopEnvironment);

struct LabelCase {
  const char* name;
  int height;
  int pixelSize;
  std::optional<WebLink> link;  // none: the label is plain text
  bool looksLikeLink;
  bool hiddenWithoutAddress;  // the maker's links; the product name only stops being a link

  // Empty in two cases: the label has no link, or its link has no address yet. The tests treat
  // both as a label that opens nothing.
  QString opens() const { return link ? WebLinkTarget(*link) : QString(); }
  // With no address, lblAbout is expected to be hidden, while lblProductName would stay visible as
  // plain text.
  bool shown() const { return !hiddenWithoutAddress || !opens().isEmpty(); }
};

// Top to bottom, as the window stacks them.
const LabelCase kLabels[] = {
    {"lblProductName", 36, 13, WebLink::UserGuide, false, false},
    {"lblVersion", 32, 13, std::nullopt, false, false},
    {"lblCopyright", 27, 11, std::nullopt, false, false},
    {"lblAbout", 24, 11, WebLink::MakerAbout, true, true},
    {"lblSupport", 27, 11, WebLink::MakerSupport, true, true},
    {"lblEmail", 26, 11, WebLink::SupportMail, true, true},
};

class AboutWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { about.show(); }
  QLabel* label(const LabelCase& c) {
    // A fatal assertion cannot be used in a function that returns a value, so a missing label is
    // recorded as a failure and null is returned.
    auto* found = about.findChild<QLabel*>(QString::fromLatin1(c.name));
    EXPECT_NE(found, nullptr) << c.name;
    return found;
  }

  ShellOpenRecorder shell;
  TfrmAbout about;
};

TEST_F(AboutWindowTest, EachLabelClickOpensOnlyItsOwnAddress) {
  for (const LabelCase& c : kLabels) {
    SCOPED_TRACE(c.name);
    if (!c.shown())
      continue;
    const int before = shell.targets().size();
    QTest::mouseClick(label(c), Qt::LeftButton);
    const QStringList opened = shell.targets().mid(before);
    // Comparing whole lists also catches a click that opens its address twice, or a plain label
    // that opens something.
    EXPECT_EQ(opened, c.opens().isEmpty() ? QStringList() : QStringList{c.opens()});
  }
}

// The maker has no site or mailbox yet: nothing may point at a place that does not exist. The
// product name leads to the user guide shipped with the program.
TEST_F(AboutWindowTest, OnlyLinksToPlacesThatExistAreShown) {
  for (const LabelCase& c : kLabels) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(label(c)->isVisible(), c.shown());
    EXPECT_FALSE(label(c)->text().contains(QStringLiteral(".example")));
  }
  const QUrl guide(WebLinkTarget(WebLink::UserGuide));
  ASSERT_TRUE(guide.isLocalFile());
  EXPECT_TRUE(QFileInfo(guide.toLocalFile()).isFile());
  for (const WebLink link : {WebLink::MakerAbout, WebLink::MakerSupport, WebLink::SupportMail}) {
    // Called directly because the labels of these links are hidden and cannot be clicked. An empty
    // address must end in no request at all, not in a request with an empty target.
    ShellOpen(link);
    EXPECT_EQ(WebLinkTarget(link), QString());
  }
  EXPECT_TRUE(shell.targets().isEmpty()) << "a link without an address opened something";
}

TEST_F(AboutWindowTest, LinksAreReachedWithTabAndOpenWithSpaceOrEnter) {
  for (const LabelCase& c : kLabels) {
    SCOPED_TRACE(c.name);
    if (!c.shown())
      continue;
    QLabel* target = label(c);
    // The policy must be exactly TabFocus: a link can be reached with Tab but does not take focus
    // when clicked, and plain labels are left out of the tab order.
    EXPECT_EQ(target->focusPolicy() == Qt::TabFocus, !c.opens().isEmpty());
    if (c.opens().isEmpty())
      continue;
    // Qt reports the main Return key and the keypad's Enter as different keys, so both need
    // handling.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
      const int before = shell.targets().size();
      QTest::keyClick(target, key);
      EXPECT_EQ(shell.targets().mid(before), QStringList{c.opens()}) << "key " << key;
    }
    const int before = shell.targets().size();
    QTest::keyClick(target, Qt::Key_A);
    // A modifier turns the key into a different command, so Ctrl+Return must not follow the link.
    QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(shell.targets().size(), before) << "other keys open nothing";
  }
}

TEST_F(AboutWindowTest, ReleasingOutsideTheLinkOpensNothing) {
  auto* name = tindrel::test::childNamed<ClickableLabel>(about, "lblProductName");
  QTest::mousePress(name, Qt::LeftButton);
  // The press lands in the middle of the label and the release just beyond its top left corner,
  // which is how a user backs out of a click.
  QTest::mouseRelease(name, Qt::LeftButton, {}, QPoint(-5, -5));
  EXPECT_TRUE(shell.targets().isEmpty());
}

// Checked bare and under the program's theme, whose label rules must not win over ours.
TEST_F(AboutWindowTest, LinksLookClickableAndFontsKeepTheirSizes) {
  QFile theme(QStringLiteral(":/themes/golden-graphite.qss"));
  ASSERT_TRUE(theme.open(QIODevice::ReadOnly));
  const QString sheets[] = {QString(), QString::fromUtf8(theme.readAll())};
  for (const QString& sheet : sheets) {
    // The sheet applies to the whole application and restyles the window that is already open. It
    // is cleared again after the loop so that later tests do not inherit the theme.
    qApp->setStyleSheet(sheet);
    for (const LabelCase& c : kLabels) {
      SCOPED_TRACE(std::string(c.name) + (sheet.isEmpty() ? " bare" : " themed"));
      if (!c.shown())
        continue;
      QLabel* l = label(c);
      const QColor text = l->palette().color(QPalette::WindowText);
      // Requiring blue to exceed red by more than 60 rules out white and light grey text: white
      // has blue 255, but 255 is not above 255 + 60.
      const bool blue = text.blue() > 200 && text.blue() > text.red() + 60;
      EXPECT_EQ(blue, c.looksLikeLink);
      EXPECT_EQ(l->font().underline(), c.looksLikeLink);
      // The pointer follows the address and not the look, so the product name gets the hand cursor
      // although it is neither blue nor underlined.
      EXPECT_EQ(l->cursor().shape() == Qt::PointingHandCursor, !c.opens().isEmpty());
      EXPECT_EQ(l->font().pixelSize(), c.pixelSize);
    }
  }
  qApp->setStyleSheet(QString());
}

TEST_F(AboutWindowTest, ShowingSetsTheTextsEveryTime) {
  // Same order as the label table, since both are read with one index. Hidden labels are checked
  // as well, so their texts must be set even while they have no address.
  const QString expected[] = {
      QStringLiteral("Tindrel"),
      QStringLiteral("Version: 1.8.8.8"),
      QString::fromUtf8(kCopyright),
      QStringLiteral("About: ") + QString::fromUtf8(kMakerAboutPage),
      QStringLiteral("Support: ") + QString::fromUtf8(kMakerSupportPage),
      QString::fromUtf8(kSupportMailbox),
  };
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < std::size(kLabels); ++i) {
      EXPECT_EQ(label(kLabels[i])->text(), expected[i]) << kLabels[i].name << " round " << round;
      // Overwriting the text makes the second round meaningful: only a show that sets the texts
      // again can bring the expected ones back.
      label(kLabels[i])->setText(QStringLiteral("stale"));
    }
    about.hide();
    about.show();
  }
}

TEST_F(AboutWindowTest, LabelsStackUnderTheCentredIcon) {
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
  EXPECT_EQ(about.size(), QSize(351, 314));

  int bottom = about.height();
  for (auto c = std::rbegin(kLabels); c != std::rend(kLabels); ++c) {
    SCOPED_TRACE(c->name);
    if (!c->shown())
      continue;
    const QRect box = label(*c)->geometry();
    EXPECT_EQ(box, QRect(0, bottom - c->height, about.width(), c->height));
    EXPECT_EQ(label(*c)->alignment(), Qt::AlignCenter);
    bottom = box.top();
  }

  EXPECT_EQ(tindrel::test::childNamed<QLabel>(about, "Image1")->geometry(),
            QRect(0, 0, about.width(), bottom));
  EXPECT_EQ(tindrel::test::childNamed<QLabel>(about, "Image1")->alignment(), Qt::AlignCenter);
  const QPixmap icon = tindrel::test::childNamed<QLabel>(about, "Image1")->pixmap();
  ASSERT_FALSE(icon.isNull()) << "icon resource missing";
  // Measured in device-independent units, so the check also holds on a scaled screen where the
  // pixmap has more real pixels.
  EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(128, 128));
  const QImage pixels = icon.toImage();
  EXPECT_EQ(qAlpha(pixels.pixel(0, 0)), 0) << "corner should show the window through";
  // One pixel that is not fully transparent is enough, and the search stops there. A failed render
  // would leave a pixmap of the right size with nothing in it.
  bool drawn = false;
  for (int y = 0; y < pixels.height() && !drawn; ++y)
    for (int x = 0; x < pixels.width() && !drawn; ++x)
      drawn = qAlpha(pixels.pixel(x, y)) != 0;
  EXPECT_TRUE(drawn) << "icon rendered empty";
}

TEST(AboutWindowPlacement, CentresOnItsOwnerWhenShownAndStaysPutWhileOpen) {
  QWidget owner;
  owner.setGeometry(40, 30, 616, 496);
  owner.show();
  TfrmAbout about;

  about.ShowOver(&owner);
  ASSERT_TRUE(about.isVisible());
  const QPoint offset = about.geometry().center() - owner.geometry().center();
  EXPECT_LE(offset.manhattanLength(), 4) << "off centre by " << offset.x() << "," << offset.y();

  about.move(about.pos() + QPoint(25, 10));
  // Read back after the move instead of computed, so any adjustment made by the platform does not
  // matter. Showing the window again while it is open must then keep the place the user chose.
  const QPoint moved = about.pos();
  about.ShowOver(&owner);
  EXPECT_EQ(about.pos(), moved);
}

}  // namespace
