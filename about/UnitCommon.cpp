/*
 * Turns a WebLink into its address and hands that to the desktop to open, unless a
 * ShellOpenRecorder is active, in which case the recorder gets the address and nothing opens.
 */
#include "about/UnitCommon.h"

#include <QDesktopServices>
#include <QUrl>

#include "about/ProductIdentity.h"

namespace {
ShellOpenRecorder* activeRecorder = nullptr;
}  // namespace

QString WebLinkTarget(WebLink link) {
  using namespace tindrel::identity;
  switch (link) {
    case WebLink::ProductPage:
      return QString::fromUtf8(kProductPage);
    case WebLink::UserGuide:
      return QString::fromUtf8(kUserGuidePage);
    case WebLink::MakerAbout:
      return QString::fromUtf8(kMakerAboutPage);
    case WebLink::MakerSupport:
      return QString::fromUtf8(kMakerSupportPage);
    case WebLink::SupportMail:
      return QStringLiteral("mailto:%1?subject=%2")
          .arg(QString::fromUtf8(kSupportMailbox), QString::fromUtf8(kProductName));
  }
  return QString();
}

void ShellOpen(WebLink link) {
  const QString target = WebLinkTarget(link);
  if (activeRecorder) {
    activeRecorder->record(target);
    return;
  }
  QDesktopServices::openUrl(QUrl(target, QUrl::StrictMode));
}

// Recorders nest like a stack: each remembers the one it displaced and its destructor puts that
// back, so destroy them in reverse order of creation.
ShellOpenRecorder::ShellOpenRecorder() : previous_(activeRecorder) {
  activeRecorder = this;
}

ShellOpenRecorder::~ShellOpenRecorder() {
  activeRecorder = previous_;
}
