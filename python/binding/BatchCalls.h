#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tindrel/Engine.h"

namespace tindrel::python {

// Runs a split to its end with the GIL released, taking it back now and then to see whether
// Python wants to stop (Ctrl+C): then the run ends after the frames in flight. Every entry of
// the run goes to `entries` when given.
void runWithoutGil(SplitRun& run, std::vector<ManifestEntry>* entries, bool* interrupted);

// Frames given from Python: None (all), a list text "0-9,20", or indices.
FramePlan framePlanOf(const std::optional<std::string>& frames,
                      const std::string& name,
                      const std::string& duplicates = "keep");

}  // namespace tindrel::python
