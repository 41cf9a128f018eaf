#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "CommandLine.h"
#include "ConsoleReport.h"
#include "GifList.h"
#include "InfoRecords.h"
#include "ManifestFile.h"
#include "StandardStreams.h"
#include "StopSignal.h"
#include "tindrel/Engine.h"

namespace {

using tindrel::cli::CommandLine;

constexpr int kAllWritten = 0;
constexpr int kSomethingFailed = 1;
constexpr int kWrongUsage = 2;
constexpr int kOutputUnusable = 3;  // the output folder, a list or the manifest could not be used
constexpr int kStopped = tindrel::cli::kStopStatus;

// What the batch options settle without splitting: skipped, or refused before the split. A stop
// ends it after the line being written (a tree of earlier splits gives thousands of lines).
bool reportSettled(const std::vector<tindrel::ManifestEntry>& settled,
                   tindrel::cli::ConsoleReport& report,
                   tindrel::cli::ManifestFile& manifest,
                   bool* manifestLost,
                   bool* stopped) {
  bool allFine = true;
  for (const tindrel::ManifestEntry& entry : settled) {
    if (tindrel::cli::stopRequested()) {
      *stopped = true;
      return false;
    }
    if (entry.status == "skipped") {
      const bool terminal = isatty(STDOUT_FILENO) == 1;
      const auto shown = [terminal](const std::string& name) {
        return terminal ? tindrel::cli::quotedForTerminal(name) : name;
      };
      std::printf("%s: skipped, already split to %s\n", shown(entry.source).c_str(),
                  shown(entry.folder).c_str());
    } else {
      report.showError(entry.source, entry.reason);
      allFine = false;
    }
    if (tindrel::Result appended = manifest.append(entry); !appended) {
      if (appended.kind() == tindrel::ErrorKind::Cancelled) {
        *stopped = true;
        return false;
      }
      report.showError("--manifest", appended.reason());
      *manifestLost = true;
    }
  }
  return allFine;
}

int split(CommandLine line) {
  tindrel::cli::ConsoleReport report(stdout, stderr, !line.quiet && isatty(STDERR_FILENO));
  tindrel::cli::endAtOnceOnStop(true);
  std::vector<std::string> gifs;
  std::vector<tindrel::ManifestEntry> unreadable;
  std::size_t stillSkipped = 0;
  if (const tindrel::Result collected =
          tindrel::cli::collectGifs(&line, &gifs, &unreadable, &stillSkipped);
      !collected) {
    report.showError("--files-from", collected.reason());
    return kOutputUnusable;
  }
  if (line.info) {
    const bool allRead = tindrel::cli::printInfoRecords(gifs, line.batch.framePlan, stdout, report);
    report.showStillSkipped(stillSkipped, true);
    if (!report.finish())
      return kSomethingFailed;
    return allRead ? kAllWritten : kSomethingFailed;
  }
  if (const tindrel::Result made = tindrel::makeOutputFolder(line.outputDir); !made) {
    report.showError(line.outputDir, made.reason());
    return kOutputUnusable;
  }
  tindrel::cli::ManifestFile manifest;
  if (!line.manifest.empty()) {
    if (const tindrel::Result opened = manifest.open(line.manifest); !opened) {
      report.showError(line.manifest, opened.reason());
      return kOutputUnusable;
    }
    manifest.giveUpWhen(tindrel::cli::stopRequested);
  }
  tindrel::BatchPlan plan = tindrel::planBatch(gifs, line.outputDir, std::move(line.batch));
  plan.settled.insert(plan.settled.begin(), unreadable.begin(), unreadable.end());
  // From here on lines and files are written: a stop lets them finish.
  tindrel::cli::endAtOnceOnStop(false);
  bool manifestLost = false;
  bool stoppedReporting = false;
  const bool settledFine =
      reportSettled(plan.settled, report, manifest, &manifestLost, &stoppedReporting);
  if (stoppedReporting) {
    report.finish();
    return kStopped;
  }

  std::optional<tindrel::EncoderPool> pool;
  {
    tindrel::cli::StopSignalsBlocked workersIgnoreSignals;
    pool.emplace(line.jobs);
  }
  // First to last: files are saved by the workers as they are encoded and nothing is held, so
  // memory stays flat (bench/README.md); a stop leaves the first frames.
  tindrel::SplitRun run = std::move(plan).start(*pool);
  run.setStopCheck(tindrel::cli::stopRequested);
  tindrel::ManifestRecorder recorder;
  while (!run.done()) {
    if (tindrel::cli::stopRequested())
      run.cancel();
    run.step();
    for (const tindrel::SplitEvent& event : run.takeEvents()) {
      report.show(event);
      if (auto entry = recorder.observe(event)) {
        if (tindrel::Result appended = manifest.append(*entry); !appended) {
          // Given up at a stop: the status says stopped, no error for each line.
          if (appended.kind() != tindrel::ErrorKind::Cancelled)
            report.showError(line.manifest, appended.reason());
          manifestLost = true;
        }
      }
    }
  }
  const tindrel::SplitRunSummary summary = run.finish();
  // One line for all of them: a tree of earlier splits holds thousands.
  report.showStillSkipped(stillSkipped, false);
  const bool reportWritten = report.finish();
  // A stop that came after the last frame was written stopped nothing: the report says
  // "written", and so does the status. Unless the stop cut the report off.
  const bool allFine = summary.allWritten() && settledFine;
  if ((!allFine || !reportWritten) && (summary.cancelled || tindrel::cli::stopRequested()))
    return kStopped;
  if (!reportWritten)
    return kSomethingFailed;
  if (manifestLost)
    return kOutputUnusable;
  return allFine && summary.endedEarly == 0 ? kAllWritten : kSomethingFailed;
}

}  // namespace

int main(int argc, char** argv) {
  // Every frame's pictures are big buffers freed and made again: kept in the heap, they are not
  // mapped and faulted in afresh each time (a tenth of a truecolour split's CPU was the kernel's).
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  tindrel::cli::guardStandardStreams();
  tindrel::cli::ignoreBrokenPipes();
  tindrel::cli::ignoreFileSizeLimitSignal();
  tindrel::cli::installStopSignalHandlers();
  const CommandLine line =
      tindrel::cli::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case CommandLine::Action::Help:
      std::fputs(tindrel::cli::helpText().c_str(), stdout);
      return kAllWritten;
    case CommandLine::Action::Version:
      std::puts("tindrel-split " TINDREL_VERSION);
      return kAllWritten;
    case CommandLine::Action::Usage:
      std::fprintf(
          stderr,
          "tindrel-split: %s\nUsage: tindrel-split [-o DIR] [-j N] [-q] [OPTION]... GIF...\n"
          "Try 'tindrel-split --help' for more.\n",
          line.usageError.c_str());
      return kWrongUsage;
    case CommandLine::Action::Split:
      break;
  }
  return split(line);
}
