#pragma once

#include <QString>

class QWidget;

namespace tindrel {

// What the program remembers between runs, in the platform's standard place (QSettings under
// the application's organisation and name).

// The last folder used for `purpose` ("open", "output"); empty the first time.
QString rememberedFolder(const QString& purpose);
void rememberFolder(const QString& purpose, const QString& folder);

// The main window's size, place and maximised state, and where its splitters (named children)
// were left.
void saveWindowGeometry(const QWidget& window);
// Puts the window (and its splitters) where it was at the last run; false (and unchanged) the
// first time.
bool restoreWindowGeometry(QWidget& window);

}  // namespace tindrel
