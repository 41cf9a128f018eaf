// The real save dialog behind "Save Selected Frames": a name typed without extension comes back
// with ".png", a cancelled dialog comes back empty, replacing a file is confirmed first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "WindowFixture.h"  // readable QString failures
#include "window/common/QtDialogs.h"

namespace tindrel::test {
namespace {

QFileDialog* shownFileDialog() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible())
      return dialog;
  }
  return nullptr;
}

// Answers the next file dialog with `answer` once it is up.
void answerFileDialog(const std::function<void(QFileDialog&)>& answer) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    if (QFileDialog* dialog = shownFileDialog()) {
      poll->stop();
      poll->deleteLater();
      answer(*dialog);
    }
  });
  poll->start(10);
}

TEST(ExportSaveDialog, TypedNamesGetPngAndCancelGivesNothing) {
  QTemporaryDir dir;
  struct Case {
    const char* typed;  // nullptr: the user cancels
    QString expected;
  };
  const Case cases[] = {
      {"frame", dir.filePath(QStringLiteral("frame.png"))},
      {"frame.png", dir.filePath(QStringLiteral("frame.png"))},
      {nullptr, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "cancel");
    QStringList filters;
    bool asksBeforeReplacing = false;
    answerFileDialog([&](QFileDialog& dialog) {
      filters = dialog.nameFilters();
      asksBeforeReplacing = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
      if (!c.typed) {
        dialog.reject();
        return;
      }
      // Typed as a whole path, so the folder the dialog opened in does not matter.
      auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(dir.filePath(QString::fromUtf8(c.typed)));
      static_cast<QDialog&>(dialog).accept();  // QFileDialog hides accept()
    });
    QtDialogs dialogs;
    EXPECT_EQ(dialogs.savePngFile(QStringLiteral("cat-18.png")), c.expected);
    EXPECT_EQ(filters, QStringList{QStringLiteral("PNG (*.png)")});
    EXPECT_TRUE(asksBeforeReplacing) << "an existing file is never replaced unasked";
  }
}

}  // namespace
}  // namespace tindrel::test
