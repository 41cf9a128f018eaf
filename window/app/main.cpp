#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "about/ProductIdentity.h"
#include "about/UnitAbout.h"
#include "app/CommandLine.h"
#include "app/Resources.h"
#include "app/Theme.h"
#include "app/Unit1.h"
#include "common/QtDialogs.h"
#include "common/Remembered.h"
#ifdef Q_OS_UNIX
#include "app/StopSignals.h"
#endif

int main(int argc, char** argv) {
  // Before QApplication, which needs a display: --help and --version answer without one.
  const tindrel::WindowCommandLine line =
      tindrel::parseWindowCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case tindrel::WindowCommandLine::Action::Help:
      std::fputs(tindrel::windowHelpText().c_str(), stdout);
      return 0;
    case tindrel::WindowCommandLine::Action::Version:
      std::fputs(tindrel::windowVersionText().c_str(), stdout);
      return 0;
    case tindrel::WindowCommandLine::Action::Usage:
      std::fputs(tindrel::windowUsageText(line.usageError).c_str(), stderr);
      return tindrel::kWindowWrongUsage;
    case tindrel::WindowCommandLine::Action::OpenWindow:
      break;
  }

  // Qt sees no arguments: a file named like one of its options ("-style") stays a file.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(qtArgc, qtArgv);
  // The one place the program's name is set; titles read it back as the display name.
  const QString name = QString::fromUtf8(tindrel::identity::kProductName);
  QApplication::setOrganizationName(name);
  QApplication::setApplicationName(name);
  QApplication::setApplicationDisplayName(name);
  QApplication::setApplicationVersion(QStringLiteral(TINDREL_VERSION));
  QApplication::setDesktopFileName(QStringLiteral(TINDREL_APP_ID));
  tindrel::initResources();

  QString reason;
  if (!tindrel::applyTheme(app, &reason))
    QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), reason);

  tindrel::QtDialogs dialogs;
#ifdef Q_OS_UNIX
  // Before the window makes its temporary folder, so no stop signal can leave it behind.
  tindrel::StopSignals stopSignals;
#endif
  TForm1 Form1(dialogs);
  dialogs.setParentWindow(&Form1);
#ifdef Q_OS_UNIX
  QObject::connect(&stopSignals, &tindrel::StopSignals::stopRequested, &Form1, [&Form1] {
    // exit() also ends a question's loop that may be open, and any started after it.
    Form1.stopWorkThen([] { QCoreApplication::exit(tindrel::kWindowStopped); });
  });
#endif
  TfrmAbout frmAbout;
  // Closing the main window ends the program, also while the About window is open.
  frmAbout.setAttribute(Qt::WA_QuitOnClose, false);
  Form1.setAboutWindow(&frmAbout);
  Form1.show();
  tindrel::restoreWindowGeometry(Form1);  // after the first show, which centres the window
  QStringList files;
  for (const std::string& file : line.files)
    files.append(QFile::decodeName(QByteArray::fromStdString(file)));
  // From inside the event loop: a message about them, open when a stop signal comes, ends with
  // the loop.
  QTimer::singleShot(0, &Form1, [&Form1, files] { Form1.openGivenFiles(files); });
  const int status = app.exec();
  tindrel::saveWindowGeometry(Form1);
  return status;
}
