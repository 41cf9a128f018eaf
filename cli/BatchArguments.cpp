/*
 * Recognises the batch options one at a time and stores what they say in the CommandLine it is
 * given. Flags are matched whole first; what remains is split at '=' into a name and a value, and
 * the value then goes to the parser for that name. The result tells the caller whether the
 * argument was taken, was wrong, or is not a batch option. Rules between options are not checked
 * here: sheetTuned, flatteningGiven and namesGiven record what was given, for a check once every
 * argument is read.
 */
#include "BatchArguments.h"

namespace tindrel::cli {
namespace {

// "K/N" with 0 <= K < N.
bool parseShard(const std::string& text, BatchOptions* batch) {
  // Splits at the first '/', so "1/4" gives shard 1 of 4, while "1/2/4" fails because "2/4" is not
  // all digits. "4/4" fails too, as shards count from 0. The batch is written only after both
  // numbers pass.
  const std::size_t slash = text.find('/');
  unsigned shard = 0;
  unsigned count = 0;
  if (slash == std::string::npos || !parseDecimal(text.substr(0, slash), 9, &shard) ||
      !parseDecimal(text.substr(slash + 1), 9, &count) || count == 0 || shard >= count)
    return false;
  batch->shard = shard;
  batch->shardCount = count;
  return true;
}

// Sets the reason and yields the result together, so a caller can fail in one return statement.
BatchArgument wrong(CommandLine* line, std::string why) {
  line->usageError = std::move(why);
  return BatchArgument::Wrong;
}

}  // namespace

// Refuses empty text, signs and spaces. Nine digits reach at most 999999999, which fits a 32-bit
// unsigned; a tenth could wrap around unnoticed. *out is left alone on failure.
bool parseDecimal(const std::string& text, std::size_t maxDigits, unsigned* out) {
  if (text.empty() || text.size() > maxDigits)
    return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + unsigned(c - '0');
  }
  *out = value;
  return true;
}

BatchArgument parseBatchArgument(const std::vector<std::string>& args,
                                 std::size_t* i,
                                 CommandLine* line) {
  // Refers to the option itself and keeps doing so after *i moves on to a value. *i must be a
  // valid index on entry.
  const std::string& arg = args[*i];
  if (arg == "-r" || arg == "--recursive") {
    line->recursive = true;
    return BatchArgument::Taken;
  }
  if (arg == "-0" || arg == "--null") {
    line->nullSeparated = true;
    return BatchArgument::Taken;
  }
  if (arg == "--skip-done") {
    line->batch.skipDone = true;
    return BatchArgument::Taken;
  }
  SheetOptions& sheet = line->batch.framePlan.sheet;
  if (arg == "--sheet" || arg == "--sheet=only") {
    sheet.wanted = true;
    // "--sheet only": the word, never a file of that name (write ./only for one).
    if (arg == "--sheet=only" || (*i + 1 < args.size() && args[*i + 1] == "only")) {
      sheet.only = true;
      // Only the two-word form uses up a second argument; after "--sheet=only" a step here would
      // swallow the next one, perhaps a GIF.
      if (arg == "--sheet")
        ++*i;
    }
    return BatchArgument::Taken;
  }
  if (arg == "--sheet-trim") {
    sheet.trim = true;
    line->sheetTuned = true;
    return BatchArgument::Taken;
  }
  // Only the first '=' splits, so "--name=a=b" has the value "a=b". Without one, find gives npos
  // and the name is the whole argument.
  const std::size_t equals = arg.find('=');
  const std::string name = arg.substr(0, equals);
  // Checked before any value is taken, so *i has not moved when NotOne is returned. The last
  // branch below relies on this list: a name added here without its own branch would be handled as
  // --name.
  if (name != "--files-from" && name != "--mirror" && name != "--shard" && name != "--frames" &&
      name != "--name" && name != "--manifest" && name != "--duplicates" && name != "--format" &&
      name != "--quality" && name != "--background" && name != "--compression" &&
      name != "--sheet-columns" && name != "--sheet-padding" && name != "--sheet-max")
    return BatchArgument::NotOne;
  std::string value;
  if (equals != std::string::npos) {
    value = arg.substr(equals + 1);
  } else if (*i + 1 < args.size()) {
    // The next argument is taken whatever it looks like, which is what lets "--files-from -" mean
    // standard input.
    value = args[++*i];
  } else {
    return wrong(line, name + " needs a value");
  }
  // Catches both "--manifest=" and an empty next argument; an empty manifest would otherwise read
  // as none given.
  if (value.empty())
    return wrong(line, name + " needs a value");

  if (name == "--files-from") {
    // Lists add up when the option is repeated, whereas a repeated --mirror or --manifest replaces
    // the earlier value.
    line->filesFrom.push_back(value);
  } else if (name == "--mirror") {
    line->batch.mirrorBase = value;
  } else if (name == "--manifest") {
    line->manifest = value;
  } else if (name == "--shard") {
    if (!parseShard(value, &line->batch))
      return wrong(line, "--shard needs K/N with 0 <= K < N, e.g. 0/4");
  } else if (name == "--frames") {
    // Parses straight into the frame plan. What a failed parse leaves there does not matter, since
    // parseCommandLine then returns a fresh CommandLine.
    const Result parsed = FrameSelection::parse(value, &line->batch.framePlan.frames);
    if (!parsed)
      return wrong(line, "--frames: " + parsed.reason());
  } else if (name == "--duplicates") {
    const Result parsed = parseDuplicates(value, &line->batch.framePlan.duplicates);
    if (!parsed)
      return wrong(line, "--duplicates: " + parsed.reason());
  } else if (name == "--sheet-columns" || name == "--sheet-padding" || name == "--sheet-max") {
    line->sheetTuned = true;
    unsigned number = 0;
    // Five digits are enough for the limits below; "100000" is already refused here, before any
    // range check.
    if (!parseDecimal(value, 5, &number))
      return wrong(line, name + " needs a whole number");
    if (name == "--sheet-columns") {
      if (number == 0)
        return wrong(line, "--sheet-columns needs at least 1");
      sheet.columns = number;
    } else if (name == "--sheet-padding") {
      if (number > 1024)
        return wrong(line, "--sheet-padding needs 0 to 1024 pixels");
      sheet.padding = number;
    } else {
      if (number < 1 || number > SheetOptions::kLargestMaxSide)
        return wrong(line, "--sheet-max needs 1 to " +
                               std::to_string(SheetOptions::kLargestMaxSide) + " pixels");
      sheet.maxSide = number;
    }
  } else if (name == "--format") {
    const Result parsed = parseFrameFormat(value, &line->batch.framePlan.encoding.format);
    if (!parsed)
      return wrong(line, "--format: " + parsed.reason());
  } else if (name == "--compression") {
    const Result parsed = parseCompression(value, &line->batch.framePlan.encoding.compression);
    if (!parsed)
      return wrong(line, "--compression: " + parsed.reason());
  } else if (name == "--quality") {
    line->flatteningGiven = true;
    const Result parsed = parseQuality(value, &line->batch.framePlan.encoding.quality);
    if (!parsed)
      return wrong(line, "--quality: " + parsed.reason());
  } else if (name == "--background") {
    line->flatteningGiven = true;
    const Result parsed = parseBackground(value, &line->batch.framePlan.encoding.background);
    if (!parsed)
      return wrong(line, "--background: " + parsed.reason());
  } else {
    // Whether the template suits the frame format is not asked here, because --format may still
    // follow.
    line->namesGiven = true;
    const Result parsed = FrameNameTemplate::parse(value, &line->batch.framePlan.names);
    if (!parsed)
      return wrong(line, "--name: " + parsed.reason());
  }
  return BatchArgument::Taken;
}

}  // namespace tindrel::cli
