// The popup menu's three entries of the main window: two web links and the About window.
#include "about/UnitAbout.h"
#include "about/UnitCommon.h"
#include "app/Unit1.h"

void TForm1::OnlineHelp1Click() {
  ShellOpen(WebLink::UserGuide);
}

// Nothing is checked here: the product page says what the newest version is.
void TForm1::CheckForUpdate1Click() {
  ShellOpen(WebLink::ProductPage);
}

void TForm1::About1Click() {
  if (frmAbout)
    frmAbout->ShowOver(this);
}
