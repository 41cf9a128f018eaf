/*
 * Prints one record line per readable GIF; an unreadable one is reported and makes the result
 * false, but the rest still follow.
 */
#include "InfoRecords.h"

#include "tindrel/GifRecord.h"

namespace tindrel::cli {

bool printInfoRecords(const std::vector<std::string>& gifs,
                      const FramePlan& plan,
                      std::FILE* out,
                      ConsoleReport& report) {
  bool allRead = true;
  for (const std::string& path : gifs) {
    std::string line;
    if (const Result described = describeGifRecordLine(path, plan, &line); !described) {
      report.showError(path, described.reason());
      allRead = false;
      continue;
    }
    line += '\n';
    // A failed write isn't counted in allRead; it stays in the stream's error flag.
    std::fwrite(line.data(), 1, line.size(), out);
  }
  return allRead;
}

}  // namespace tindrel::cli
