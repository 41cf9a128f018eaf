#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

namespace tindrel {

// A path from the window as the engine's file calls take it (the file system's own encoding).
inline std::string nativePath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// A path from the engine as the window shows it.
inline QString shownPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace tindrel
