#include <QApplication>
#include <QMessageBox>

#include "about/ProductIdentity.h"
#include "about/UnitAbout.h"
#include "app/Resources.h"
#include "app/Theme.h"
#include "app/Unit1.h"
#include "common/QtDialogs.h"
#include "common/Remembered.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The one place the program's name is set; titles read it back as the display name.
  const QString name = QString::fromUtf8(tindrel::identity::kProductName);
  QApplication::setOrganizationName(name);
  QApplication::setApplicationName(name);
  QApplication::setApplicationDisplayName(name);
  QApplication::setApplicationVersion(QStringLiteral(TINDREL_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("tindrel"));
  tindrel::initResources();

  QString reason;
  if (!tindrel::applyTheme(app, &reason))
    QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), reason);

  tindrel::QtDialogs dialogs;
  TForm1 Form1(dialogs);
  dialogs.setParentWindow(&Form1);
  TfrmAbout frmAbout;
  // Closing the main window ends the program, also while the About window is open.
  frmAbout.setAttribute(Qt::WA_QuitOnClose, false);
  Form1.setAboutWindow(&frmAbout);
  Form1.show();
  tindrel::restoreWindowGeometry(Form1);  // after the first show, which centres the window
  const int status = app.exec();
  tindrel::saveWindowGeometry(Form1);
  return status;
}
