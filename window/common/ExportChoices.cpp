/*
 * Turns the choices for a frame export into a parsed plan, or into a text that says why they
 * cannot be used. framesList() writes the chosen frames as one list text, and planOf() parses that
 * and the other fields, stopping at the first objection. An empty answer from planOf() means the
 * choices are valid. chosenFrames() and firstNames() both go through planOf(), so they give an
 * empty list for choices it refuses.
 */
#include "common/ExportChoices.h"

#include <algorithm>
#include <string>

#include "tindrel/FrameOrder.h"

namespace tindrel {

QString framesList(const ExportChoices& choices) {
  QStringList items;
  switch (choices.which) {
    case ExportChoices::Which::All:
      return {};
    case ExportChoices::Which::Selection:
      // Runs of neighbours as ranges, so a long selection stays a short list.
      for (std::size_t k = 0; k < choices.selection.size();) {
        // `end` moves past each neighbour one higher than the last, so 2, 3, 4, 7 becomes "2-4,7".
        // Numbers that do not rise by one stay separate items in their given order.
        std::size_t end = k + 1;
        while (end < choices.selection.size() &&
               choices.selection[end] == choices.selection[end - 1] + 1)
          ++end;
        const std::size_t first = choices.selection[k];
        const std::size_t last = choices.selection[end - 1];
        items.append(first == last ? QString::number(first)
                                   : QStringLiteral("%1-%2").arg(first).arg(last));
        k = end;
      }
      return items.join(QLatin1Char(','));
    case ExportChoices::Which::Range:
      break;
  }
  for (const QString& item : choices.range.split(QLatin1Char(','))) {
    // The common step goes only to ranges without a step of their own: with step 2,
    // "1-9,12,20-30/5" becomes "1-9/2,12,20-30/5".
    const bool stepped =
        choices.step > 1 && item.contains(QLatin1Char('-')) && !item.contains(QLatin1Char('/'));
    items.append(stepped ? item + QStringLiteral("/%1").arg(choices.step) : item);
  }
  return items.join(QLatin1Char(','));
}

QString planOf(const ExportChoices& choices, FramePlan* plan) {
  if (choices.which == ExportChoices::Which::Selection && choices.selection.empty())
    return QStringLiteral("No frame is selected in the frame list.");
  if (choices.step < 1)
    return QStringLiteral("The step must be 1 or more.");
  // Filled locally and moved out at the end, so a refusal leaves the caller's plan untouched.
  FramePlan parsed;
  const QString list = framesList(choices);
  // An empty list, from All or from an empty range text, skips the parsing and keeps the default
  // selection.
  if (!list.isEmpty()) {
    if (const Result result = FrameSelection::parse(list.toStdString(), &parsed.frames); !result)
      return QString::fromStdString(result.reason());
  }
  if (const Result result =
          FrameNameTemplate::parse(choices.nameTemplate.toStdString(), &parsed.names);
      !result)
    return QString::fromStdString(result.reason());
  if (const Result result = parseFrameFormat(choices.format.toStdString(), &parsed.encoding.format);
      !result)
    return QString::fromStdString(result.reason());
  // Needs the format parsed above. With an alpha format, a bad quality or background is not looked
  // at and does not stop the export.
  if (!parsed.encoding.hasAlpha()) {
    if (const Result result =
            parseQuality(std::to_string(choices.quality), &parsed.encoding.quality);
        !result)
      return QString::fromStdString(result.reason());
    if (const Result result = parseBackground(choices.background.trimmed().toStdString(),
                                              &parsed.encoding.background);
        !result)
      return QStringLiteral("Background: ") + QString::fromStdString(result.reason());
  }
  parsed.sheet.wanted = choices.sheet;
  // Sheet numbers out of range are pulled in, not refused. This happens before the cast, where -1
  // would turn into a huge unsigned value.
  parsed.sheet.columns = std::uint32_t(std::max(0, choices.sheetColumns));
  parsed.sheet.padding = std::uint32_t(std::clamp(choices.sheetPadding, 0, 1024));
  parsed.sheet.only = choices.sheet && choices.sheetOnly;
  parsed.sheet.trim = choices.sheetTrim;
  parsed.sheet.maxSide =
      std::uint32_t(std::clamp(choices.sheetMax, 1, int(SheetOptions::kLargestMaxSide)));
  if (const Result result = parseDuplicates(choices.duplicates.toStdString(), &parsed.duplicates);
      !result)
    return QStringLiteral("Duplicates: ") + QString::fromStdString(result.reason());
  if (const Result result = namesFitFormat(parsed); !result)
    return QString::fromStdString(result.reason());
  if (parsed.frames.pick(choices.frameCount).empty())
    return QStringLiteral("No frame of this GIF is in the range.");
  if (choices.folder.trimmed().isEmpty())
    return QStringLiteral("Choose a folder.");
  // `plan` may be null when only the verdict is wanted.
  if (plan)
    *plan = std::move(parsed);
  return {};
}

std::vector<std::size_t> chosenFrames(const ExportChoices& choices) {
  FramePlan plan;
  std::vector<std::size_t> frames;
  // A blank folder also gives no frames here, unlike in firstNames().
  if (!planOf(choices, &plan).isEmpty())
    return frames;
  const FrameOrder order = plan.frames.pick(choices.frameCount);
  for (std::size_t i = 0; i < order.size(); ++i)
    frames.push_back(order[i]);
  return frames;
}

QStringList firstNames(const ExportChoices& choices, std::size_t count) {
  ExportChoices anyFolder = choices;
  // planOf() refuses a blank folder, which would leave no names to list until one is chosen.
  anyFolder.folder = QStringLiteral(".");  // the names do not depend on it
  FramePlan plan;
  QStringList names;
  if (!planOf(anyFolder, &plan).isEmpty())
    return names;
  const FrameOrder order = plan.frames.pick(choices.frameCount);
  for (std::size_t i = 0; i < order.size() && i < count; ++i)
    names.append(QString::fromStdString(plan.names.nameOf(order[i])));
  return names;
}

}  // namespace tindrel
