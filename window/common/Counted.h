#pragma once

#include <QString>
#include <cstddef>

namespace tindrel {

// "1 frame", "3 frames": a count and its noun, the singular for one only.
inline QString counted(std::size_t count, const QString& one, const QString& many) {
  return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

}  // namespace tindrel
