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

// What the frames' files are: --duplicates, --format, --quality and --background; and the
// sprite sheet, as --sheet [only], --sheet-columns, --sheet-padding, --sheet-max, --sheet-trim.
struct FileChoices {
  std::string duplicates = "keep";
  std::string format = "png";
  std::optional<int> quality;
  std::optional<std::string> background;
  SheetOptions sheet{};
};
// The plan of frames given from Python: `frames` None (all) or a list text "0-9,20"; `name`
// None for the format's {i}.<extension>. A wrong choice raises ValueError naming it.
FramePlan framePlanOf(const std::optional<std::string>& frames,
                      const std::optional<std::string>& name,
                      const FileChoices& files = {});

}  // namespace tindrel::python
