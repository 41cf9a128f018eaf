#include "cli/ConsoleReport.h"

#include <string>

namespace tindrel::cli {

ConsoleReport::ConsoleReport(std::FILE* out, std::FILE* err, bool progress)
    : out_(out), err_(err), progress_(progress) {}

void ConsoleReport::show(const SplitEvent& event) {
  std::visit([this](const auto& e) { onEvent(e); }, event);
}

void ConsoleReport::showError(const std::string& subject, const std::string& reason) {
  endProgressLine();
  std::fprintf(err_, "tindrel-split: %s: %s\n", subject.c_str(), reason.c_str());
}

void ConsoleReport::onEvent(const GifMissing& event) {
  showError(event.gifPath, "file does not exist");
}

void ConsoleReport::onEvent(const GifStarted& event) {
  if (!progress_)
    return;
  std::fprintf(err_, "Split Progress:%zu/%zu   %s\nTotal %zu Frames", event.number, event.count,
               event.gifPath.c_str(), event.frameCount);
  progressLineOpen_ = true;
  std::fflush(err_);
}

void ConsoleReport::onEvent(const FramesFinished& event) {
  if (!progress_)
    return;
  std::fprintf(err_, "\rTotal %zu Frames   %zu/%zuFrame", event.frameCount, event.finished,
               event.frameCount);
  progressLineOpen_ = true;
  std::fflush(err_);
}

void ConsoleReport::onEvent(const GifFinished& event) {
  const GifSplitSummary& summary = event.summary;
  endProgressLine();
  if (summary.result) {
    std::fprintf(out_, "%s: %zu frames written to %s\n", summary.gifPath.c_str(),
                 summary.frames.written, summary.folder.c_str());
    std::fflush(out_);
    return;
  }
  if (summary.result.kind() == ErrorKind::Cancelled) {
    showError(summary.gifPath, "stopped after " + std::to_string(summary.frames.written) + " of " +
                                   std::to_string(summary.frameCount) + " frames");
    return;
  }
  showError(summary.failurePath, summary.result.reason());
  if (summary.frames.failed > 1)
    showError(summary.gifPath, std::to_string(summary.frames.failed) + " of " +
                                   std::to_string(summary.frameCount) + " frames not written");
}

void ConsoleReport::endProgressLine() {
  if (!progressLineOpen_)
    return;
  std::fputc('\n', err_);
  progressLineOpen_ = false;
}

}  // namespace tindrel::cli
