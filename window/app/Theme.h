#pragma once

#include <QString>

class QApplication;

namespace tindrel {

inline constexpr char kThemeName[] = "Golden Graphite";

// Applies the "Golden Graphite" look carried in the program's resources. On failure the
// application keeps its default look and `reason` says why.
bool applyTheme(QApplication& app, QString* reason);

}  // namespace tindrel
