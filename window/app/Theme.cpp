/*
 * Dresses the application in a dark look made of a style sheet from the resources, a matching
 * palette and the Fusion style. applyTheme reads and checks the sheet first and touches the
 * application only after both checks have passed, so a failed call leaves nothing half applied.
 * After that the style, the palette and the sheet are set in this order.
 */
#include "app/Theme.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace tindrel {
namespace {

constexpr char kStyleSheetPath[] = ":/themes/golden-graphite.qss";

// The style sheet dresses the main controls; the palette carries the same colours into what it
// does not name (dialogs, message boxes, the file dialog's views).
QPalette graphitePalette() {
  const QColor graphite(0x2e, 0x30, 0x35);
  const QColor deep(0x1f, 0x21, 0x24);
  const QColor text(0xe8, 0xe3, 0xd3);
  const QColor gold(0xc9, 0x9a, 0x2e);
  const QColor muted(0x7a, 0x77, 0x6f);
  QPalette palette;
  palette.setColor(QPalette::Window, graphite);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, deep);
  palette.setColor(QPalette::AlternateBase, QColor(0x25, 0x27, 0x2b));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(0x3d, 0x40, 0x47));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, QColor(0xf6, 0xd2, 0x7a));
  palette.setColor(QPalette::Highlight, gold);
  palette.setColor(QPalette::HighlightedText, QColor(0x17, 0x18, 0x1a));
  palette.setColor(QPalette::ToolTipBase, graphite);
  palette.setColor(QPalette::ToolTipText, QColor(0xf0, 0xc6, 0x5e));
  palette.setColor(QPalette::PlaceholderText, muted);
  palette.setColor(QPalette::Link, QColor(0xf0, 0xc6, 0x5e));
  palette.setColor(QPalette::Light, QColor(0x4a, 0x4d, 0x55));
  palette.setColor(QPalette::Mid, QColor(0x26, 0x28, 0x2c));
  palette.setColor(QPalette::Dark, QColor(0x17, 0x18, 0x1a));
  palette.setColor(QPalette::Shadow, Qt::black);
  // Setting a role without a group, as above, writes it for every group, the disabled one
  // included. The greyed text colours therefore have to come last; set earlier, they would be
  // overwritten.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, muted);
  return palette;
}

}  // namespace

// The reason pointer must not be null, since both failure paths write through it; on success it is
// left untouched.
bool applyTheme(QApplication& app, QString* reason) {
  QFile file(QString::fromLatin1(kStyleSheetPath));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    *reason = QStringLiteral("The style \"%1\" could not be loaded: %2")
                  .arg(QString::fromLatin1(kThemeName), file.errorString());
    return false;
  }
  const QString sheet = QString::fromUtf8(file.readAll());
  // A sheet of only spaces or line breaks opens without an error, so it is caught here as a
  // failure of its own.
  if (sheet.trimmed().isEmpty()) {
    *reason = QStringLiteral("The style \"%1\" is empty.").arg(QString::fromLatin1(kThemeName));
    return false;
  }
  // Fusion draws the same on every desktop, so the sheet's colours land where they are meant.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
    app.setStyle(fusion);
  app.setPalette(graphitePalette());
  app.setStyleSheet(sheet);
  return true;
}

}  // namespace tindrel
