#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <string>

#include "tindrel/Engine.h"

namespace tindrel {

// The texts the split and export commands show, built in one place.

// "Split Progress:2/3   <path>": the k-th GIF of the run, three blanks before its path.
QString gifProgressText(const GifStarted& gif);
// "5/12Frame".
QString frameProgressText(std::size_t finished, std::size_t frameCount);
// "<path>: <reason>", naming the path once even when the engine's reason repeats it.
QString failureText(const std::string& path, const std::string& reason);

// The message an export ends with: "Save Successful" when every file was written, otherwise how
// many of how many failed and the first failure's path and reason, so a failure is never
// reported as success; a cancelled export says how many were written.
QString exportMessage(const WriteSummary& summary);

// The `total` names of a run (at least its first and last), shortened for the details:
// "a.png, b.png" or "0.png … 29.png (30 files)" when all were written, else "12 of 30 files".
QString namesText(const QStringList& names, std::size_t written, std::size_t total);
// A split GIF's line of the details: "<folder>: 0.png … 29.png (30 files)".
QString writtenFilesText(const QString& folder, std::size_t written, std::size_t total);

}  // namespace tindrel
