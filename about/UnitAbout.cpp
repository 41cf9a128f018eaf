/*
 * Gives the dialog its title; it stays hidden until shown.
 */
#include "about/UnitAbout.h"

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About"));
}
