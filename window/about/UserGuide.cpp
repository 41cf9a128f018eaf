/*
 * Locates the user guide and words the update message, both from the folder that holds the running
 * program.
 */
#include "about/UserGuide.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "about/ProductIdentity.h"

namespace tindrel {

QString userGuidePath() {
  const QDir program(QCoreApplication::applicationDirPath());
  // Order matters: the source tree's copy is tried only when there is no guide at the place
  // relative to the program.
  for (const QString& candidate : {program.filePath(QStringLiteral(TINDREL_GUIDE_FROM_BINDIR)),
                                   QStringLiteral(TINDREL_SOURCE_GUIDE)}) {
    const QFileInfo guide(candidate);
    // A folder of that name does not count. The returned path is absolute, with symbolic links and
    // ".." steps resolved.
    if (guide.isFile())
      return guide.canonicalFilePath();
  }
  return {};
}

QString updateText() {
  const QString version =
      QStringLiteral("%1 %2 is installed.")
          .arg(QString::fromUtf8(identity::kProductName), QString::fromUtf8(identity::kVersion));
  // A program under /usr came from the distribution's package; anything else was built here.
  if (QCoreApplication::applicationDirPath().startsWith(QStringLiteral("/usr/")))
    return version + QStringLiteral(
                         " Updates come with your distribution's package: update the system "
                         "(for example sudo apt upgrade).");
  return version + QStringLiteral(
                       " It was built from a source folder: updates come from there. Get the "
                       "newer sources, then build and install again.");
}

}  // namespace tindrel
