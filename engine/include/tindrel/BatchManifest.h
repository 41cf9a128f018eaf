#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tindrel/SplitRun.h"

namespace tindrel {

// One line of a batch's manifest: what became of one GIF. The command appends these to its
// --manifest file and the Python module returns them, so both tell a run the same way.
struct ManifestEntry {
  std::string source;
  std::string folder;      // empty when the GIF never got one
  std::size_t frames = 0;  // frames written
  std::string status;      // "done", "skipped", "missing", "failed" or "stopped"
  std::string reason;      // why, when not done
  double seconds = 0;

  // One JSON object on one line, with its newline.
  std::string jsonLine() const;
};

// Turns the events of a split run into manifest entries, timing each GIF.
class ManifestRecorder {
 public:
  // The entry this event completes, if any.
  std::optional<ManifestEntry> observe(const SplitEvent& event);

 private:
  std::chrono::steady_clock::time_point started_;
};

ManifestEntry skippedEntry(const std::string& source, const std::string& folder);
ManifestEntry failedEntry(const std::string& source, const std::string& reason);

}  // namespace tindrel
