#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

#include "tindrel/GifSplitSummary.h"

namespace tindrel {

// One GIF of a split run as the results list it.
struct SplitResultRow {
  enum class Outcome { Done, CutShort, Failed, Stopped };

  QString gifPath;
  Outcome outcome = Outcome::Done;
  std::size_t framesWritten = 0;
  std::size_t frameCount = 0;
  QString folder;  // what "Open Folder" opens: the GIF's folder, else the run's
  QString reason;  // why it failed, stopped or is cut short

  // "Retry Failed" splits it again.
  bool retried() const { return outcome == Outcome::Failed || outcome == Outcome::Stopped; }
};

// The row of a GIF the split ended; `destination` is the run's folder.
SplitResultRow resultRowOf(const GifSplitSummary& summary, const QString& destination);
// A GIF that was not there, or one the run stopped before it (with why, when not a cancel).
SplitResultRow missingResultRow(const QString& gifPath, const QString& destination);
SplitResultRow stoppedResultRow(const QString& gifPath,
                                const QString& destination,
                                const QString& reason);
// "Done", "Cut short", "Failed", "Stopped".
QString outcomeText(SplitResultRow::Outcome outcome);

// How the rows of a run came out: the one count the results panel and the end message both
// tell.
struct RunCounts {
  std::size_t done = 0;
  std::size_t cutShort = 0;
  std::size_t failed = 0;
  std::size_t stopped = 0;
  bool allGifs = true;  // every file is named .gif; else the run is of "animations"

  std::size_t total() const { return done + cutShort + failed + stopped; }
  // "GIF"/"GIFs" or "animation"/"animations" for `count` of them.
  QString noun(std::size_t count) const;
};
RunCounts countsOf(const std::vector<SplitResultRow>& rows);

// The panel's line: "26 GIFs: 23 done, 1 cut short, 2 failed, 0 stopped".
QString summaryText(const RunCounts& counts);
// The end message of a run not cancelled: "Split Successfully" when every file was done, else
// "Split finished: 23 of 26 GIFs done, 1 cut short, 2 failed." and each row not done named
// (problemLines) on a line of its own.
QString runEndText(const std::vector<SplitResultRow>& rows);
// "<path>: <reason>" of each row not done, in the run's order.
QStringList problemLines(const std::vector<SplitResultRow>& rows);

// `retried`, the rows of a run of some of `run`'s files again, put in place of their rows.
std::vector<SplitResultRow> updatedInPlace(std::vector<SplitResultRow> run,
                                           const std::vector<SplitResultRow>& retried);

}  // namespace tindrel
