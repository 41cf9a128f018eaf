#pragma once

#include <QString>
#include <QStringList>

// The places the program can send people to. ShellOpen takes one of these rather than free
// text, so no address typed by a user or read from a file can ever reach the desktop.
enum class WebLink { UserGuide, MakerAbout, MakerSupport, SupportMail };

// The exact text handed to the desktop for a link; the mail link carries the product name as
// its subject. Empty for a place that does not exist (no guide installed, no address known):
// such a link is not offered.
QString WebLinkTarget(WebLink link);

// Asks the desktop to open a web page or compose a mail. Whether it managed is not our
// business: there is nothing sensible to tell the user if no browser is set up.
void ShellOpen(WebLink link);

// Test seam: while a recorder exists, ShellOpen records its targets here instead of reaching
// the desktop. Recorders nest; the newest one gets the calls.
class ShellOpenRecorder {
 public:
  ShellOpenRecorder();
  ~ShellOpenRecorder();
  ShellOpenRecorder(const ShellOpenRecorder&) = delete;
  ShellOpenRecorder& operator=(const ShellOpenRecorder&) = delete;

  const QStringList& targets() const { return targets_; }
  void record(const QString& target) { targets_.append(target); }

 private:
  ShellOpenRecorder* previous_;
  QStringList targets_;
};
