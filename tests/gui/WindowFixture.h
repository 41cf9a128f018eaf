#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "FormControls.h"
#include "ScriptedDialogs.h"
#include "support/GifBuilder.h"
#include "window/app/Unit1.h"
#include "window/frames/PreviewCanvas.h"
#include "window/work/FileOpener.h"

// Readable failure messages for Qt values (found by argument-dependent lookup).
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QColor& colour, std::ostream* out) {
  *out << colour.name(QColor::HexArgb).toStdString();
}

namespace tindrel::test {

// Colours of the test GIFs' palette, by index.
inline const std::vector<Rgb> kTestPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

inline QColor testColour(std::uint8_t index) {
  const Rgb& c = kTestPalette.at(index);
  return QColor(c[0], c[1], c[2]);
}

// A GIF whose frame i fills the whole w x h screen with palette colour colours[i].
inline std::vector<std::uint8_t> solidFramesGif(std::uint16_t w,
                                                std::uint16_t h,
                                                const std::vector<std::uint8_t>& colours) {
  GifBuilder gif(w, h);
  gif.globalPalette(kTestPalette);
  for (std::uint8_t colour : colours) {
    BuiltFrame frame;
    frame.width = w;
    frame.height = h;
    frame.indices.assign(std::size_t(w) * h, colour);
    gif.frame(std::move(frame));
  }
  return gif.build();
}

// Calls `handler` on the window's thread after each report of the work driver, once the window
// has handled it, for as long as `context` lives.
inline void onEveryReport(WorkDriver& work,
                          QObject& context,
                          const std::function<void()>& handler) {
  QObject::connect(&work, &WorkDriver::gifMissing, &context, handler);
  QObject::connect(&work, &WorkDriver::gifStarted, &context, handler);
  QObject::connect(&work, &WorkDriver::gifFinished, &context, handler);
  QObject::connect(&work, &WorkDriver::progress, &context, handler);
  QObject::connect(&work, &WorkDriver::frameFailed, &context, handler);
  QObject::connect(&work, &WorkDriver::frameSubmitted, &context, handler);
}

// Runs `action` once, as the window handles the first report of the work after which `ready`
// holds. With the driver in lockstep the action lands before the work's next step, however
// busy the machine is.
class AtReport {
 public:
  AtReport(WorkDriver& work, std::function<bool()> ready, std::function<void()> action)
      : ready_(std::move(ready)), action_(std::move(action)) {
    onEveryReport(work, context_, [this] {
      if (ran || !ready_())
        return;
      ran = true;
      action_();
    });
  }
  bool ran = false;

 private:
  std::function<bool()> ready_;
  std::function<void()> action_;
  QObject context_;  // ends the connections with this object
};

// The real main window, answered by scripted dialogs, with a scratch folder for its files.
class WindowTest : public ::testing::Test {
 protected:
  // Frames are encoded on the driver's thread as they are handed over, so with the driver in
  // lockstep every count a test sees is exact.
  // Files clicked are opened at once, so a test reads the GIF's frames right after the click.
  WindowTest() {
    form.setEncoderPool(std::make_unique<EncoderPool>(EncoderPool::CallingThreadOnly{}));
    childNamed<FileOpener>(form, "Opener1")->openOnCallingThread();
  }

  QString writeFile(const QString& name, const std::vector<std::uint8_t>& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return path;
  }

  // Adds rows the way the user does: "Open" and the dialog's answer.
  void openFiles(const QStringList& paths) {
    dialogs.gifFilesAnswers.push_back(paths);
    form.OpenClick();
  }

  // Selects exactly these rows, in this order, as ctrl-clicks would.
  void selectFileRows(const std::vector<int>& rows) {
    ui.ListView1->clearSelection();
    for (int row : rows)
      ui.ListView1->selectionModel()->select(
          ui.ListView1->model()->index(row, 1),
          QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  // Drops these paths on the window, with `modifiers` held; true when the drop was taken.
  bool drop(const QStringList& paths, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
      urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    const QPoint at = ui.ListView1->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&form, &enter);
    if (!enter.isAccepted())
      return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&form, &dropped);
    return dropped.isAccepted();
  }

  // Writes the GIF, adds it as a new last row and clicks that row.
  void showGif(const QString& name, const std::vector<std::uint8_t>& bytes) {
    openFiles({writeFile(name, bytes)});
    selectFileRows({ui.ListView1->rowCount() - 1});
    form.ListView1Click();
  }

  QStringList listedPaths() const {
    QStringList paths;
    for (int row = 0; row < ui.ListView1->rowCount(); ++row)
      paths.append(form.filePathAt(row));
    return paths;
  }

  QStringList frameItems() const {
    QStringList items;
    for (int row = 0; row < ui.ListBox1->count(); ++row)
      items.append(ui.ListBox1->item(row)->text());
    return items;
  }

  // "Split Selected" on exactly these rows into `folder`, answered Yes, run to its end.
  void splitRowsInto(const std::vector<int>& rows, const QString& folder) {
    selectFileRows(rows);
    dialogs.confirmAnswers.push_back(true);
    dialogs.folderAnswers.push_back(folder);
    form.Button5Click();
    finishWork();
  }

  // Lets the window's event loop run until the split or save under way has ended and its
  // message was shown.
  void finishWork() {
    if (!form.work().busy())
      return;
    QEventLoop loop;
    QObject::connect(&form.work(), &WorkDriver::splitFinished, &loop, &QEventLoop::quit);
    QObject::connect(&form.work(), &WorkDriver::exportFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120'000, &loop, [&loop] {
      ADD_FAILURE() << "the work did not end";
      loop.quit();
    });
    loop.exec();
  }

  // The same from inside a handler of an event (a nested loop there may not be given the
  // driver's reports): delivers them by hand until the work has ended.
  void finishWorkHere() {
    while (form.work().busy()) {
      QCoreApplication::sendPostedEvents();
      if (form.work().busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
  }

  // What the preview area shows right now.
  QImage preview() { return ui.Panel2->grab().toImage(); }

  void showActive() {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  TForm1 form{dialogs};
  FormControls ui{form};
};

}  // namespace tindrel::test
