// The main window as it starts: empty state, where every control sits (also after a resize),
// and the theme and icon that come from the resources.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>

#include "WindowFixture.h"
#include "support/GifBuilder.h"
#include "window/about/ClickableLabel.h"
#include "window/app/Theme.h"
#include "window/frames/PreviewBar.h"
#include "window/frames/PreviewCanvas.h"

namespace tindrel::test {
namespace {

using WindowStart = WindowTest;

TEST_F(WindowStart, ShowsNoFrameAndNoCountBeforeTheFirstGif) {
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Tindrel"));
  EXPECT_EQ(form.size(), QSize(616, 496));
  EXPECT_FALSE(form.windowIcon().isNull());

  EXPECT_EQ(form.Label1->text(), QString());
  EXPECT_EQ(form.FrameCount, 0u);
  EXPECT_EQ(form.CurrentImage.frameCount(), 0u);
  EXPECT_FALSE(form.CancelRequested);
  EXPECT_EQ(form.ListBox1->count(), 0);
  EXPECT_EQ(form.fileRowCount(), 0);
  EXPECT_FALSE(form.ListView1->showGrid()) << "grid lines come with the first added file";

  const QImage blank = preview();
  const QRgb background = blank.pixel(0, 0);
  for (int y = 0; y < blank.height(); y += 7)
    for (int x = 0; x < blank.width(); x += 7)
      ASSERT_EQ(blank.pixel(x, y), background) << "drawn at " << x << "," << y;
  EXPECT_TRUE(dialogs.calls.empty());
}

struct Placement {
  const char* name;
  QRect (*expected)(QSize client);  // in the parent's coordinates
};

// Fixed spots in the two panels, and the bands that follow the window's size.
const Placement kPlacements[] = {
    {"Open", [](QSize) { return QRect(24, 21, 105, 25); }},
    {"Button7", [](QSize) { return QRect(137, 21, 105, 25); }},
    {"Button4", [](QSize) { return QRect(251, 21, 105, 25); }},
    {"Button5", [](QSize) { return QRect(364, 21, 105, 25); }},
    {"Button8", [](QSize) { return QRect(478, 21, 105, 25); }},
    {"Button2", [](QSize) { return QRect(4, 6, 127, 25); }},
    {"Button3", [](QSize) { return QRect(137, 6, 96, 25); }},
    {"ImgList", [](QSize) { return QRect(251, 9, 19, 19); }},
    {"ListView1",
     [](QSize c) { return QRect(0, 0, c.width(), TForm1::fileListHeight(c.height())); }},
    {"Panel3", [](QSize c) { return QRect(0, TForm1::fileListHeight(c.height()), c.width(), 92); }},
    {"ListBox1",
     [](QSize c) {
       const int top = TForm1::fileListHeight(c.height()) + 92;
       return QRect(0, top, 89, c.height() - 40 - top);
     }},
    {"Panel1", [](QSize c) { return QRect(0, c.height() - 40, c.width(), 40); }},
    {"Label1", [](QSize c) { return QRect(c.width() - 3 - 215, 3, 215, 34); }},
    {"lblSplitProgressGIFTips", [](QSize c) { return QRect(3, 92 - 3 - 14, c.width() - 6, 14); }},
    {"lblSplitProgressFrameTips",
     [](QSize c) { return QRect(3, 92 - 23 - 14, c.width() - 6, 14); }},
};

TEST_F(WindowStart, ControlsKeepTheirPlacesWhenTheWindowIsResized) {
  form.show();
  for (QSize client : {QSize(616, 496), QSize(1000, 720), QSize(640, 430)}) {
    form.resize(client);
    QApplication::sendPostedEvents();
    for (const Placement& p : kPlacements) {
      SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(client.width()) + "x" +
                   std::to_string(client.height()));
      const auto* control = form.findChild<QWidget*>(QString::fromLatin1(p.name));
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->geometry(), p.expected(client));
    }
    // The preview and the strip under it share the band between the frame list and the bar.
    const QRect area = form.PreviewArea->geometry();
    const QRect strip = form.PreviewBar1->geometry();
    EXPECT_EQ(area.topLeft(), QPoint(89, TForm1::fileListHeight(client.height()) + 92));
    EXPECT_EQ(area.right(), client.width() - 1);
    EXPECT_EQ(strip.top(), area.bottom() + 1);
    EXPECT_EQ(strip.bottom(), client.height() - 41);
    EXPECT_EQ(form.Panel2->size(), area.size()) << "fitted: the preview fills its area";
  }
}

TEST_F(WindowStart, AtItsMinimumSizeNothingOverlapsOrIsCut) {
  form.show();
  form.resize(100, 100);
  QApplication::sendPostedEvents();
  EXPECT_EQ(form.size(), form.minimumSize());
  // Every visible control lies inside its parent, and no two siblings overlap.
  for (QWidget* parent : form.findChildren<QWidget*>()) {
    if (!parent->isVisible() || parent->inherits("QAbstractScrollArea"))
      continue;
    std::vector<QWidget*> controls;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isVisible() && !child->isWindow())
        controls.push_back(child);
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const QRect place = controls[i]->geometry();
      const std::string name = controls[i]->objectName().toStdString();
      EXPECT_TRUE(parent->rect().contains(place)) << name << " is cut";
      // The buttons' sizes are fixed by design; laid-out controls must keep their least width.
      if (!controls[i]->inherits("QPushButton")) {
        EXPECT_GE(place.width(), controls[i]->minimumSizeHint().width()) << name << " is squeezed";
      }
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        EXPECT_FALSE(place.intersects(controls[j]->geometry()))
            << name << " overlaps " << controls[j]->objectName().toStdString();
      }
    }
  }
}

TEST_F(WindowStart, ListsAndLabelsAreSetUpAsUsersExpect) {
  QTableWidget* files = form.ListView1;
  EXPECT_TRUE(files->isColumnHidden(0));
  form.show();
  EXPECT_EQ(files->columnWidth(1), files->viewport()->width()) << "Path fills the list";
  EXPECT_EQ(files->textElideMode(), Qt::ElideMiddle);
  EXPECT_EQ(files->horizontalHeaderItem(1)->text(), QStringLiteral("Path"));
  EXPECT_EQ(files->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(files->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(files->editTriggers(), QAbstractItemView::NoEditTriggers);

  EXPECT_EQ(form.ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
  form.ListBox1->addItems({QStringLiteral(" 1 "), QStringLiteral(" 2 ")});
  form.show();
  EXPECT_EQ(form.ListBox1->visualItemRect(form.ListBox1->item(1)).height(), 13);

  for (QLabel* label : form.findChildren<QLabel*>()) {
    if (label != form.ImgList) {
      EXPECT_EQ(label->alignment(), Qt::AlignCenter) << label->objectName().toStdString();
    }
  }

  QStringList entries;
  for (const QAction* action : form.PopupMenu1->actions())
    entries.append(action->text());
  EXPECT_EQ(entries, (QStringList{QStringLiteral("Online Help"), QStringLiteral("Check For Update"),
                                  QStringLiteral("About")}));
  EXPECT_EQ(form.PopupMenu1->actions().at(0), form.OnlineHelp1);
  EXPECT_EQ(form.PopupMenu1->actions().at(2), form.About1);
}

TEST(WindowTheme, GoldenGraphiteComesFromTheResources) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  const QPalette before = QApplication::palette();
  QString reason;
  ASSERT_TRUE(applyTheme(*app, &reason)) << reason.toStdString();
  EXPECT_TRUE(reason.isEmpty());
  EXPECT_TRUE(app->styleSheet().contains(QStringLiteral("QPushButton")));
  // Graphite: a dark window with light text.
  EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
  EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightness(), 180);

  app->setStyleSheet(QString());
  QApplication::setPalette(before);
}

}  // namespace
}  // namespace tindrel::test
