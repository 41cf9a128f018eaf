#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tindrel/EarlyEnd.h"
#include "tindrel/SplitRun.h"

namespace tindrel {

// One line of a batch's manifest: what became of one GIF. The command appends these to its
// --manifest file and the Python module returns them, so both tell a run the same way.
struct ManifestEntry {
  std::string source;
  std::string folder;      // empty when the GIF never got one
  std::size_t frames = 0;  // frames written
  // "done", "cut" (done, but the GIF is cut short), "skipped", "missing", "failed" or "stopped"
  std::string status;
  std::string reason;  // why, when not done; for a done split, frames the list names past the end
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

// "the file ends early, at byte 30000 in frame 75 of 76 (its later pixels are missing)".
std::string earlyEndText(const EarlyEnd& end, std::size_t frameCount);

// "frames 40,16-30 are past the end (the file has 15 frames)".
std::string pastEndText(const std::string& framesPastEnd, std::size_t frameCount);

ManifestEntry skippedEntry(const std::string& source, const std::string& folder);
ManifestEntry failedEntry(const std::string& source, const std::string& reason);

}  // namespace tindrel
