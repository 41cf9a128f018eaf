/*
 * Turns split events into text: result lines go to one stream, errors and progress counters to
 * another. show() dispatches each event to its onEvent() overload, which formats it at once. The
 * counter line is left without a newline so that it can be rewritten in place, and
 * progressLineOpen_ records that, so other output closes it first. finish() comes last, since it
 * reports whether the results reached their stream.
 */
#include "ConsoleReport.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace tindrel::cli {

std::string quotedForTerminal(const std::string& name) {
  bool plain = true;
  // Bytes from 0x80 up count as plain, so UTF-8 names pass; without the cast they would be
  // negative where char is signed.
  for (const char c : name)
    plain = plain && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
  if (plain)
    return name;
  // As ls quotes for a terminal: 'a'$'\033''[31m.gif', which a shell reads back as the name.
  std::string quoted = "'";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'') {
      quoted += "'\\''";
    } else if (byte < 0x20 || byte == 0x7F) {
      // At most "\177" and its terminator, five bytes.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", unsigned(byte));
      quoted += std::string("'$'") + escaped + "''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Each stream is asked separately: with stdout piped and stderr on a terminal, only the names on
// stderr are quoted.
ConsoleReport::ConsoleReport(std::FILE* out, std::FILE* err, bool progress)
    : out_(out),
      err_(err),
      progress_(progress),
      outTerminal_(::isatty(::fileno(out)) == 1),
      errTerminal_(::isatty(::fileno(err)) == 1) {}

std::string ConsoleReport::shown(const std::string& name, bool terminal) const {
  return terminal ? quotedForTerminal(name) : name;
}

// The overload is chosen at compile time, so a new kind of event needs an onEvent() of its own.
void ConsoleReport::show(const SplitEvent& event) {
  std::visit([this](const auto& e) { onEvent(e); }, event);
}

void ConsoleReport::showError(const std::string& subject, const std::string& reason) {
  endProgressLine();
  std::fprintf(err_, "tindrel-split: %s: %s\n", shown(subject, errTerminal_).c_str(),
               reason.c_str());
}

void ConsoleReport::onEvent(const GifMissing& event) {
  showGifProgress(event.position, event.count, event.gifPath);
  showError(event.gifPath, "file does not exist");
}

void ConsoleReport::onEvent(const GifStarted& event) {
  if (!progress_)
    return;
  // Counted in the list, missing GIFs too, so that a terminal's progress ends at n/n.
  showGifProgress(event.position, event.count, event.gifPath);
  // No newline, so the flush below is what makes a buffered stream show it.
  std::fprintf(err_, "Total %zu Frames", event.frameCount);
  progressLineOpen_ = true;
  std::fflush(err_);
}

void ConsoleReport::showGifProgress(std::size_t number,
                                    std::size_t count,
                                    const std::string& gifPath) {
  if (!progress_)
    return;
  endProgressLine();
  std::fprintf(err_, "Split Progress:%zu/%zu   %s\n", number, count,
               shown(gifPath, errTerminal_).c_str());
}

void ConsoleReport::onEvent(const FramesFinished& event) {
  if (!progress_)
    return;
  // The carriage return overwrites the line in place, e.g. "Total 12 Frames   3/12Frame".
  std::fprintf(err_, "\rTotal %zu Frames   %zu/%zuFrame", event.frameCount, event.finished,
               event.frameCount);
  progressLineOpen_ = true;
  std::fflush(err_);
}

void ConsoleReport::onEvent(const GifFinished& event) {
  const GifSplitSummary& summary = event.summary;
  endProgressLine();
  if (summary.result) {
    // Empty for 0, ", 1 duplicate frame merged" for 1, ", 3 duplicate frames merged" for 3.
    const std::string merged = summary.merged == 0
                                   ? ""
                                   : ", " + std::to_string(summary.merged) + " duplicate frame" +
                                         (summary.merged == 1 ? "" : "s") + " merged";
    const std::string sheet = summary.sheetPages == 0
                                  ? ""
                                  : ", a sheet of " + std::to_string(summary.sheetPages) + " page" +
                                        (summary.sheetPages == 1 ? "" : "s");
    std::fprintf(out_, "%s: %zu frames written to %s%s%s%s\n",
                 shown(summary.gifPath, outTerminal_).c_str(), summary.frames.written,
                 shown(summary.folder, outTerminal_).c_str(), merged.c_str(), sheet.c_str(),
                 summary.endsEarly ? " (cut short)" : "");
    // Flushed for each GIF, so its line goes out before the errors below and a failed write is
    // noticed with its own errno.
    flushOut();
    if (summary.endsEarly)
      showError(summary.gifPath, earlyEndText(*summary.endsEarly, summary.frameCount));
    if (!summary.framesPastEnd.empty())
      showError(summary.gifPath, pastEndText(summary.framesPastEnd, summary.frameCount));
    return;
  }
  if (summary.result.kind() == ErrorKind::Cancelled) {
    showError(summary.gifPath, "stopped after " + std::to_string(summary.frames.written) + " of " +
                                   std::to_string(summary.frameCount) + " frames");
    return;
  }
  showError(summary.failurePath, summary.result.reason());
  // A single failure is already told by the line above; the count is added only from two on.
  if (summary.frames.failed > 1)
    showError(summary.gifPath, std::to_string(summary.frames.failed) + " of " +
                                   std::to_string(summary.frameCount) + " frames not written");
}

// Keeps the first error only; EIO stands in for a zero errno, so that outError_ is nonzero after
// any failed flush.
void ConsoleReport::flushOut() {
  if (std::fflush(out_) != 0 && outError_ == 0)
    outError_ = errno != 0 ? errno : EIO;
}

void ConsoleReport::showStillSkipped(std::size_t count, bool toStderr) {
  if (count == 0)
    return;
  endProgressLine();
  std::fprintf(toStderr ? err_ : out_, "%zu still PNG/WebP/AVIF image%s skipped (not animated)\n",
               count, count == 1 ? "" : "s");
}

bool ConsoleReport::finish() {
  endProgressLine();
  flushOut();
  // The stream's error flag also catches a write that failed earlier, inside a printf, even if
  // this flush succeeds; outError_ is then 0 and the message falls back to EIO.
  if (outError_ == 0 && !std::ferror(out_))
    return true;
  showError("standard output", "the report could not be written (" +
                                   std::generic_category().message(outError_ ? outError_ : EIO) +
                                   ")");
  return false;
}

// Does nothing when no counter line is open, so callers need not check.
void ConsoleReport::endProgressLine() {
  if (!progressLineOpen_)
    return;
  std::fputc('\n', err_);
  progressLineOpen_ = false;
}

}  // namespace tindrel::cli
