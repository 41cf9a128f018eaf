#pragma once

#include <QString>
#include <QStringList>

#include "tindrel/Engine.h"

namespace tindrel {

// What a viewer's Properties tell of a file: "640 × 480 px", "7.2 MB", "GIF", "2000 frames",
// "plays 1 min 20 s" (the delays as played), "loops forever"; nothing for an empty image but
// the size of the file at `path`.
QStringList fileFacts(const FrameImage& image, const QString& path);

// "850 ms", "3.2 s", "1 min 20 s".
QString durationText(std::uint64_t milliseconds);

}  // namespace tindrel
