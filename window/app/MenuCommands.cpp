// The popup menu's three entries of the main window: the user guide shipped with the program,
// the installed version and the About window.
#include "about/UnitAbout.h"
#include "about/UnitCommon.h"
#include "about/UserGuide.h"
#include "app/Unit1.h"
#include "common/Dialogs.h"

void TForm1::OnlineHelp1Click() {
  if (tindrel::userGuidePath().isEmpty()) {
    dialogs_.information(QStringLiteral("The user guide is not installed."));
    return;
  }
  ShellOpen(WebLink::UserGuide);  // in the browser, from the file
}

// Nothing is fetched: the program says which version it is and where updates come from.
void TForm1::CheckForUpdate1Click() {
  dialogs_.information(tindrel::updateText());
}

void TForm1::About1Click() {
  if (frmAbout)
    frmAbout->ShowOver(this);
}
