#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ConsoleReport.h"
#include "tindrel/FramePlan.h"

namespace tindrel::cli {

// `tindrel-split --info`: the frames.json record each GIF's split would write (the frames of
// `plan`, each with its pixel hash), one JSON line per GIF on `out`; no file is written. False
// when some GIF could not be read (each said on the report).
bool printInfoRecords(const std::vector<std::string>& gifs,
                      const FramePlan& plan,
                      std::FILE* out,
                      ConsoleReport& report);

}  // namespace tindrel::cli
