#include "about/UnitCommon.h"

#include <QDesktopServices>
#include <QUrl>

#include "about/ProductIdentity.h"
#include "about/UserGuide.h"

namespace {
ShellOpenRecorder* activeRecorder = nullptr;
}  // namespace

QString WebLinkTarget(WebLink link) {
  using namespace tindrel::identity;
  switch (link) {
    case WebLink::UserGuide: {
      // The guide shipped with the program, never a page elsewhere.
      const QString guide = tindrel::userGuidePath();
      return guide.isEmpty() ? QString() : QUrl::fromLocalFile(guide).toString();
    }
    case WebLink::MakerAbout:
      return QString::fromUtf8(kMakerAboutPage);
    case WebLink::MakerSupport:
      return QString::fromUtf8(kMakerSupportPage);
    case WebLink::SupportMail:
      if (kSupportMailbox[0] == '\0')
        return QString();
      return QStringLiteral("mailto:%1?subject=%2")
          .arg(QString::fromUtf8(kSupportMailbox), QString::fromUtf8(kProductName));
  }
  return QString();
}

void ShellOpen(WebLink link) {
  const QString target = WebLinkTarget(link);
  if (target.isEmpty())
    return;
  // The recorder sees the address as parsed, so a target that would not parse shows up as an
  // empty string in tests rather than as a silent no-op on the desktop.
  const QUrl url(target, QUrl::StrictMode);
  if (activeRecorder) {
    activeRecorder->record(url.toString());
    return;
  }
  QDesktopServices::openUrl(url);
}

ShellOpenRecorder::ShellOpenRecorder() : previous_(activeRecorder) {
  activeRecorder = this;
}

ShellOpenRecorder::~ShellOpenRecorder() {
  activeRecorder = previous_;
}
