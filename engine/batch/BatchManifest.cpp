/*
 * Turns the events of a split run into manifest entries, each written as one JSON object on its
 * own line. The recorder keeps a start time between calls and returns an entry only for a missing
 * or a finished GIF; other events give nothing. Entries for GIFs settled without a split come from
 * the free functions at the end, which also word the reasons.
 */
#include "tindrel/BatchManifest.h"

#include <cstdio>
#include <variant>

#include "engine/json/Json.h"

namespace tindrel {

std::string ManifestEntry::jsonLine() const {
  char time[32];
  // Three decimals, put in the line unquoted as a JSON number: 1.5 becomes 1.500.
  std::snprintf(time, sizeof time, "%.3f", seconds);
  return "{\"source\": " + jsonQuoted(source) + ", \"folder\": " + jsonQuoted(folder) +
         ", \"frames\": " + std::to_string(frames) + ", \"status\": " + jsonQuoted(status) +
         ", \"reason\": " + jsonQuoted(reason) + ", \"seconds\": " + time + "}\n";
}

std::optional<ManifestEntry> ManifestRecorder::observe(const SplitEvent& event) {
  if (std::holds_alternative<GifStarted>(event)) {
    // One start time is held, so a finish is timed from the latest start observed.
    started_ = std::chrono::steady_clock::now();
  } else if (const auto* missing = std::get_if<GifMissing>(&event)) {
    ManifestEntry entry = failedEntry(missing->gifPath, "file does not exist");
    entry.status = "missing";
    return entry;
  } else if (const auto* finished = std::get_if<GifFinished>(&event)) {
    const GifSplitSummary& summary = finished->summary;
    ManifestEntry entry;
    entry.source = summary.gifPath;
    entry.folder = summary.folder;
    entry.frames = summary.frames.written;
    // An early end still counts as a successful result, so it must be tested before plain success,
    // or a cut file would be listed as done.
    if (summary.result.ok() && summary.endsEarly) {
      entry.status = "cut";
      entry.reason = earlyEndText(*summary.endsEarly, summary.frameCount);
    } else if (summary.result.ok()) {
      entry.status = "done";
    } else {
      entry.status = summary.result.kind() == ErrorKind::Cancelled ? "stopped" : "failed";
      entry.reason = summary.result.reason();
    }
    // Adds to an early-end reason after "; " or stands alone, so a "done" entry can carry a reason
    // too.
    if (summary.result.ok() && !summary.framesPastEnd.empty())
      entry.reason += (entry.reason.empty() ? "" : "; ") +
                      pastEndText(summary.framesPastEnd, summary.frameCount);
    entry.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    return entry;
  }
  return std::nullopt;
}

std::string earlyEndText(const EarlyEnd& end, std::size_t frameCount) {
  std::string text = "the file ends early, at byte " + std::to_string(end.atByte);
  if (end.frameCut)
    return text + " in frame " + std::to_string(end.inFrame) + " of " + std::to_string(frameCount) +
           " (its later pixels are missing)";
  // Frames count from 0 here: with 10 whole frames the text says "after frame 9".
  text += " after frame " + std::to_string(frameCount - 1);
  return end.why.empty() ? text : text + ": " + end.why;
}

std::string pastEndText(const std::string& framesPastEnd, std::size_t frameCount) {
  // A comma or dash means several frames: "12" reads "frame 12 is", "12-14" reads "frames 12-14
  // are".
  const bool one = framesPastEnd.find_first_of(",-") == std::string::npos;
  return (one ? "frame " : "frames ") + framesPastEnd + (one ? " is" : " are") +
         " past the end (the file has " + std::to_string(frameCount) +
         (frameCount == 1 ? " frame)" : " frames)");
}

ManifestEntry skippedEntry(const std::string& source, const std::string& folder) {
  ManifestEntry entry;
  entry.source = source;
  entry.folder = folder;
  entry.status = "skipped";
  entry.reason = "already split";
  return entry;
}

ManifestEntry failedEntry(const std::string& source, const std::string& reason) {
  ManifestEntry entry;
  entry.source = source;
  entry.status = "failed";
  entry.reason = reason;
  return entry;
}

}  // namespace tindrel
