// Not a benchmark: makes the window's screenshots in docs/screenshots/ (run under Xvfb).
//
//   xvfb-run -a -s '-screen 0 1280x800x24' build/bench_gui_screenshots GIF OUT_DIR [GLITCH_GIF]
//
// GLITCH_GIF, a calm GIF with one glitch frame (bench/make-gifs.sh makes glitch-480x360.gif),
// adds difference.png: the difference view on the glitch frame, reached as N reaches it.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "bench/GuiBench.h"
#include "window/about/ProductIdentity.h"
#include "window/app/Resources.h"
#include "window/app/Theme.h"
#include "window/app/Unit1.h"
#include "window/common/QtDialogs.h"
#include "window/frames/ChangeView.h"
#include "window/frames/Filmstrip.h"
#include "window/frames/PreviewBar.h"
#include "window/frames/PreviewCanvas.h"

namespace {

// Runs a nested event loop instead of sleeping, so paints, timers and queued work go on while the
// caller waits.
void settle(int ms = 300) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The part of the screen holding the window and any box over it.
void shoot(const QWidget& window, const QString& path) {
  settle();
  // Starts from the window's frame and grows to take in every visible top-level widget, so a box
  // that sticks out past the window is not cropped.
  QRect area = window.frameGeometry();
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible())
      area |= top->frameGeometry();
  // Window id 0 grabs from the screen itself, so overlapping windows appear stacked as displayed;
  // rendering one widget would leave the others out.
  QGuiApplication::primaryScreen()
      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
      .save(path);
  std::printf("%s\n", qPrintable(path));
}

// Runs `action` on the next modal box once it is up.
void atNextBox(std::function<void(QMessageBox&)> action) {
  // A modal box blocks the code that opens it, so this must be called before the box appears; the
  // timer then fires inside the box's own event loop. Modal widgets other than a QMessageBox are
  // passed over and polling goes on.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, action] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Stopped before the action runs: an action that calls shoot() spins the event loop, and a
      // live timer would start it again on the same box.
      poll->stop();
      poll->deleteLater();
      action(*box);
    }
  });
  poll->start(50);
}

// Real message boxes; the folder picker and "Split selected item?" answered here.
class ShotDialogs final : public tindrel::Dialogs {
 public:
  tindrel::QtDialogs real;
  QString folder;

  QStringList openGifFiles() override { return {}; }
  QString savePngFile(const QString&) override { return {}; }
  QString pickFolder() override { return folder; }
  void information(const QString& text) override { real.information(text); }
  void report(const QString& text, const QString& details) override { real.report(text, details); }
  void endMessage(const tindrel::EndReport& report) override { real.endMessage(report); }
  bool confirm(const QString& text) override {
    return text.startsWith(QStringLiteral("Split selected")) || real.confirm(text);
  }
  void closeQuestion() override { real.closeQuestion(); }
  // The real dialog with a range, a step and a template chosen, shot and cancelled.
  std::optional<tindrel::ExportChoices> askExportChoices(
      const tindrel::ExportChoices& proposed) override {
    tindrel::ExportChoices shown = proposed;
    shown.which = tindrel::ExportChoices::Which::Range;
    shown.range = QStringLiteral("10-40");
    shown.step = 2;
    shown.nameTemplate = QStringLiteral("frame-{i:04}.png");
    shown.folder = folder;
    if (whileExportAsked)
      QTimer::singleShot(0, whileExportAsked);
    return real.askExportChoices(shown);
  }
  void openFolder(const QString&) override {}
  std::function<void()> whileExportAsked;
};

// Lets the event loop run until `done` holds.
void settleUntil(const std::function<bool()>& done) {
  // Tests first, then every 50 ms, with no time limit, so the condition has to be one that will
  // come true.
  while (!done())
    settle(50);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s GIF OUT_DIR [GLITCH_GIF]\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QString::fromUtf8(tindrel::identity::kProductName));
  tindrel::initResources();
  QString themeProblem;
  if (!tindrel::applyTheme(app, &themeProblem))
    std::fprintf(stderr, "no theme: %s\n", qPrintable(themeProblem));
  const QString gif = QString::fromLocal8Bit(argv[1]);
  const QDir out(QString::fromLocal8Bit(argv[2]));
  ShotDialogs dialogs;
  TForm1 form(dialogs);
  dialogs.real.setParentWindow(&form);
  form.move(40, 40);
  form.show();
  auto* files = form.findChild<QTableWidget*>(QStringLiteral("ListView1"));
  auto* frames = form.findChild<QListWidget*>(QStringLiteral("ListBox1"));
  auto* canvas = form.findChild<PreviewCanvas*>(QStringLiteral("Panel2"));

  shoot(form, out.filePath(QStringLiteral("first-start-hint.png")));

  form.appendFileRows({gif});
  files->selectRow(0);
  clickSelectedRow(form);
  frames->setCurrentRow(17);
  // The window at its first size, maximised and at its smallest: the frame has the room.
  shoot(form, out.filePath(QStringLiteral("window-default.png")));
  const QRect normal = form.geometry();
  form.showMaximized();
  settle(600);
  // Without a window manager (plain Xvfb) nothing maximises: the screen's size instead.
  if (form.geometry() == normal)
    form.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  settle(600);
  shoot(form, out.filePath(QStringLiteral("window-maximised.png")));
  form.showNormal();
  form.setGeometry(normal);
  settle(600);
  form.resize(form.minimumSize());
  shoot(form, out.filePath(QStringLiteral("window-minimum.png")));
  shoot(form, out.filePath(QStringLiteral("status-line-minimum-width.png")));

  form.resize(900, 700);
  settle();
  const QPoint chosen(canvas->frameRect().x() + canvas->frameRect().width() / 4,
                      canvas->frameRect().y() + canvas->frameRect().height() / 4);
  canvas->zoomAround(8, chosen);
  shoot(form, out.filePath(QStringLiteral("zoom-800-around-a-point.png")));
  canvas->setZoom(0);

  if (argc == 4) {
    // The difference view on, then to the first big change as N goes there.
    form.appendFileRows({QString::fromLocal8Bit(argv[3])});
    files->selectRow(files->rowCount() - 1);
    clickSelectedRow(form);
    auto* changes = form.findChild<ChangeView*>(QStringLiteral("Changes1"));
    form.findChild<PreviewBar*>(QStringLiteral("PreviewBar1"))->differenceButton->click();
    bool jumped = false;
    changes->whenCounted([&] {
      frames->setCurrentRow(int(changes->nextBigChange(0, 1).value_or(0)));
      jumped = true;
    });
    while (!jumped || !changes->picture() || int(changes->pictureIndex()) != frames->currentRow())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The window's own drawing, tall enough for the 480 x 360 frame at 100 %.
    form.resize(900, 820);
    settle();
    const QString shot = out.filePath(QStringLiteral("difference.png"));
    form.grab().save(shot);
    std::printf("%s\n", qPrintable(shot));
    form.resize(900, 700);
    form.findChild<PreviewBar*>(QStringLiteral("PreviewBar1"))->differenceButton->click();
    files->removeRow(files->rowCount() - 1);
    files->selectRow(0);
    clickSelectedRow(form);
  }
  // The filmstrip beside the preview: four frames selected, the last one shown, and the
  // thumbnails in view all made.
  auto* strip = form.findChild<Filmstrip*>(QStringLiteral("Filmstrip1"));
  const int last = std::min(frames->count() - 1, 12);
  frames->setCurrentRow(last);
  for (int row = std::max(0, last - 3); row < last; ++row)
    frames->item(row)->setSelected(true);
  strip->scrollTo(strip->model()->index(std::max(0, last - 3), 0),
                  QAbstractItemView::PositionAtTop);
  for (;;) {
    settle(50);
    const auto shown = strip->visibleFrames();
    bool made = shown.has_value();
    for (std::size_t frame = shown ? shown->first : 1; made && shown && frame <= shown->second;
         ++frame)
      made = strip->thumbnail(frame) != nullptr;
    if (made)
      break;
  }
  // The window alone, drawn by itself: no box is open, and a grab of the screen area can miss
  // its bottom while the X server catches up with the resize.
  form.grab().save(out.filePath(QStringLiteral("filmstrip.png")));
  std::printf("%s\n", qPrintable(out.filePath(QStringLiteral("filmstrip.png"))));

  // The results panel after a split with a failed row, then the Export Frames dialog.
  dialogs.folder = QDir::temp().filePath(QStringLiteral("tindrel-screenshots"));
  QDir(dialogs.folder).removeRecursively();
  QDir().mkpath(dialogs.folder);
  const QString broken = QDir(dialogs.folder).filePath(QStringLiteral("broken.gif"));
  {
    QFile file(broken);
    if (file.open(QIODevice::WriteOnly))
      file.write("GIF89a, but nothing after");
  }
  form.appendFileRows({broken, QDir(dialogs.folder).filePath(QStringLiteral("missing.gif"))});
  files->clearSelection();
  files->setSelectionMode(QAbstractItemView::MultiSelection);
  for (int row = 0; row < files->rowCount(); ++row)
    files->selectRow(row);
  files->setSelectionMode(QAbstractItemView::ExtendedSelection);
  atNextBox([](QMessageBox& message) { message.accept(); });
  form.Button5Click();
  auto* results = form.findChild<QWidget*>(QStringLiteral("SplitResults1"));
  settleUntil([&] { return !form.work().busy() && results->isVisible(); });
  results->move(form.frameGeometry().right() - results->width() + 40, 300);
  shoot(form, out.filePath(QStringLiteral("results-panel.png")));
  results->close();
  for (int row = files->rowCount() - 1; row > 0; --row)
    files->removeRow(row);
  files->selectRow(0);
  clickSelectedRow(form);
  bool exportShot = false;
  dialogs.whileExportAsked = [&] {
    settleUntil([] { return QApplication::activeModalWidget() != nullptr; });
    QWidget* dialog = QApplication::activeModalWidget();
    shoot(*dialog, out.filePath(QStringLiteral("export-dialog.png")));
    exportShot = true;
    qobject_cast<QDialog*>(dialog)->reject();
  };
  form.findChild<QAction*>(QStringLiteral("ExportFrames1"))->trigger();
  dialogs.whileExportAsked = nullptr;
  if (!exportShot)
    std::fprintf(stderr, "no export dialog\n");

  // The split ends while "Stop it and quit?" is open: the question closes by itself and the
  // end message follows.
  dialogs.folder = QDir::temp().filePath(QStringLiteral("tindrel-screenshots"));
  QDir(dialogs.folder).removeRecursively();
  QDir().mkpath(dialogs.folder);
  files->selectRow(0);
  form.Button5Click();
  atNextBox([&](QMessageBox&) {
    // The question is up; the next box is the end message, once the question has closed.
    auto* waiting = new QTimer;
    QObject::connect(waiting, &QTimer::timeout, [&, waiting] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || box->text().contains(QStringLiteral("Stop it")))
        return;
      waiting->stop();
      waiting->deleteLater();
      shoot(form, out.filePath(QStringLiteral("question-closed-with-the-work.png")));
      box->accept();
      QTimer::singleShot(0, [] { QApplication::quit(); });
    });
    waiting->start(50);
  });
  QTimer::singleShot(0, [&form] { form.close(); });
  app.exec();
  QDir(dialogs.folder).removeRecursively();
  return 0;
}
