#pragma once

#include <QString>

namespace tindrel {

// The user guide shipped with the program: <prefix>/share/doc/tindrel/guide/index.html beside
// the installed program, else the source tree's docs/guide/index.html (a program run from its
// build folder). Empty when neither exists.
QString userGuidePath();

// What "Check For Update" says: the version installed and where its updates come from.
QString updateText();

}  // namespace tindrel
