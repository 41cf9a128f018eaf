/*
 * Turns what happened to each file of a split into a plain row, then counts, words and merges
 * those rows. Three builders cover a file the engine ended, one that was missing and one never
 * started. summaryText and runEndText both work from countsOf, so their numbers agree for the same
 * rows. After a retry, updatedInPlace puts the new rows into the old list, which can then be
 * counted again.
 */
#include "output/SplitRunRows.h"

#include <QFileInfo>
#include <utility>

#include "common/NativePath.h"
#include "frames/FrameTiming.h"
#include "output/OutputMessages.h"

namespace tindrel {
namespace {

// The disk is asked when the row is built: a folder that is empty text, absent or not a directory
// gives way to the run's destination.
QString folderOrRun(const QString& folder, const QString& destination) {
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : destination;
}

bool namedGif(const QString& path) {
  return path.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive);
}

}  // namespace

SplitResultRow resultRowOf(const GifSplitSummary& summary, const QString& destination) {
  SplitResultRow row;
  row.gifPath = shownPath(summary.gifPath);
  row.framesWritten = summary.frames.written;
  row.frameCount = summary.frameCount;
  row.folder = folderOrRun(shownPath(summary.folder), destination);
  // A cancelled result also tests as not successful, so it must be picked out first or it would be
  // listed as Failed. When no branch applies, the row keeps its default outcome, Done, and an
  // empty reason.
  if (summary.result.kind() == ErrorKind::Cancelled && !summary.result) {
    row.outcome = SplitResultRow::Outcome::Stopped;
    row.reason = QStringLiteral("stopped by Cancel Split");
  } else if (!summary.result) {
    row.outcome = SplitResultRow::Outcome::Failed;
    row.reason = failureText(summary.failurePath, summary.result.reason());
  } else if (summary.endsEarly) {
    row.outcome = SplitResultRow::Outcome::CutShort;
    row.reason = endsEarlyText(summary.frameCount);
  }
  return row;
}

// Both frame counts stay 0. The reason includes the path because problemLines prints a failed
// row's reason without adding one.
SplitResultRow missingResultRow(const QString& gifPath, const QString& destination) {
  SplitResultRow row;
  row.gifPath = gifPath;
  row.outcome = SplitResultRow::Outcome::Failed;
  row.folder = destination;
  row.reason = gifPath + QStringLiteral(" does not exist");
  return row;
}

SplitResultRow stoppedResultRow(const QString& gifPath,
                                const QString& destination,
                                const QString& reason) {
  SplitResultRow row;
  row.gifPath = gifPath;
  row.outcome = SplitResultRow::Outcome::Stopped;
  row.folder = destination;
  row.reason = reason.isEmpty() ? QStringLiteral("not started: the split was cancelled") : reason;
  return row;
}

QString outcomeText(SplitResultRow::Outcome outcome) {
  switch (outcome) {
    case SplitResultRow::Outcome::Done:
      return QStringLiteral("Done");
    case SplitResultRow::Outcome::CutShort:
      return QStringLiteral("Cut short");
    case SplitResultRow::Outcome::Failed:
      return QStringLiteral("Failed");
    case SplitResultRow::Outcome::Stopped:
      return QStringLiteral("Stopped");
  }
  // Only a value outside the enumerators gets here; it yields an empty string.
  return {};
}

QString RunCounts::noun(std::size_t count) const {
  if (allGifs)
    return count == 1 ? QStringLiteral("GIF") : QStringLiteral("GIFs");
  return count == 1 ? QStringLiteral("animation") : QStringLiteral("animations");
}

// One name without a .gif ending clears allGifs for good: a.gif and b.webp count as "2
// animations". An empty list keeps it true and has a total of 0.
RunCounts countsOf(const std::vector<SplitResultRow>& rows) {
  RunCounts counts;
  for (const SplitResultRow& row : rows) {
    counts.allGifs = counts.allGifs && namedGif(row.gifPath);
    switch (row.outcome) {
      case SplitResultRow::Outcome::Done:
        ++counts.done;
        break;
      case SplitResultRow::Outcome::CutShort:
        ++counts.cutShort;
        break;
      case SplitResultRow::Outcome::Failed:
        ++counts.failed;
        break;
      case SplitResultRow::Outcome::Stopped:
        ++counts.stopped;
        break;
    }
  }
  return counts;
}

QString summaryText(const RunCounts& counts) {
  return QStringLiteral("%1 %2: %3 done, %4 cut short, %5 failed, %6 stopped")
      .arg(counts.total())
      .arg(counts.noun(counts.total()))
      .arg(counts.done)
      .arg(counts.cutShort)
      .arg(counts.failed)
      .arg(counts.stopped);
}

QStringList problemLines(const std::vector<SplitResultRow>& rows) {
  QStringList lines;
  for (const SplitResultRow& row : rows) {
    if (row.outcome == SplitResultRow::Outcome::Done)
      continue;
    // A failure's reason names its path already ("<path>: <why>", "<path> does not exist").
    lines.append(row.outcome == SplitResultRow::Outcome::Failed
                     ? row.reason
                     : row.gifPath + QStringLiteral(": ") + row.reason);
  }
  return lines;
}

// An empty run also reads "Split Successfully", since 0 equals 0, while a single cut short row
// prevents it. Outcomes with a count of 0 are left out: 3 done and 2 failed give "Split finished:
// 3 of 5 GIFs done, 2 failed." followed by two lines of reasons.
QString runEndText(const std::vector<SplitResultRow>& rows) {
  const RunCounts counts = countsOf(rows);
  if (counts.done == counts.total())
    return QStringLiteral("Split Successfully");
  QString text = QStringLiteral("Split finished: %1 of %2 %3 done")
                     .arg(counts.done)
                     .arg(counts.total())
                     .arg(counts.noun(counts.total()));
  for (const auto& [count, what] :
       {std::pair(counts.cutShort, "cut short"), std::pair(counts.failed, "failed"),
        std::pair(counts.stopped, "stopped")})
    if (count > 0)
      text += QStringLiteral(", %1 %2").arg(count).arg(QLatin1String(what));
  return text + QStringLiteral(".\n") + problemLines(rows).join(QLatin1Char('\n'));
}

// The result keeps the length and order of `run`; a retried row that matches nothing is dropped.
// If a.gif is listed twice and both rows failed, the first new a.gif row replaces the first and
// the second the other. The flags are needed because a row that failed again still counts as
// retried() and would otherwise be overwritten by the second.
std::vector<SplitResultRow> updatedInPlace(std::vector<SplitResultRow> run,
                                           const std::vector<SplitResultRow>& retried) {
  std::vector<bool> replaced(run.size(), false);
  for (const SplitResultRow& row : retried) {
    for (std::size_t k = 0; k < run.size(); ++k) {
      // The first row of that file not updated yet: a file listed twice keeps both rows.
      if (!replaced[k] && run[k].retried() && run[k].gifPath == row.gifPath) {
        run[k] = row;
        replaced[k] = true;
        break;
      }
    }
  }
  return run;
}

}  // namespace tindrel
