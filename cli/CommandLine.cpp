/*
 * Turns the argument list into a CommandLine that says whether to split, show help, show the
 * version or report wrong usage. One loop walks the arguments, storing GIF paths and the basic
 * options itself and offering other options to parseBatchArgument, which shares the loop's index
 * and moves it past a value it takes. Rules that involve several options are checked after the
 * loop, so the order in which options are written does not change those checks. Failures leave
 * through usage(), with the reason in usageError.
 */
#include "CommandLine.h"

#include "BatchArguments.h"

#include <cstddef>
#include <string>
#include <utility>

namespace tindrel::cli {
namespace {

// Used for both the range check and the error message, so the two stay in step. A limit above 999
// would also need more digits in parseJobs.
constexpr unsigned kMaxJobs = 256;

// Accepts 1 to kMaxJobs: "8" and "008" both give 8, "257" passes the digit check but fails the
// range, and "1000" already fails on its length. *jobs is written only on success.
bool parseJobs(const std::string& text, unsigned* jobs) {
  unsigned value = 0;
  if (!parseDecimal(text, 3, &value))
    return false;
  // Zero is refused because CommandLine::jobs uses 0 for "one worker per CPU", which is what
  // leaving out -j means.
  if (value == 0 || value > kMaxJobs)
    return false;
  *jobs = value;
  return true;
}

// Starts from a new CommandLine, so the options and GIFs read before the mistake are dropped and
// the caller gets just the Usage action and its reason.
CommandLine usage(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::Usage;
  line.usageError = std::move(error);
  return line;
}

}  // namespace

// Reads from left to right and stops at the first mistake, or at a request for help or the
// version. "--bogus --help" is therefore a usage error, while "--help --bogus" shows the help.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // Set by "--" and never cleared, so a second "--" is stored as a GIF path like any other
  // argument after the first.
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The length test comes before arg[0] is read, which makes an empty argument safe to look at.
    // It also means that a lone "-" counts as a GIF path and not as an option.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      line.gifs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      // Returns at once, before the checks after the loop, so help needs no GIF and later
      // arguments are not looked at. --version works the same way.
      line.action = CommandLine::Action::Help;
      return line;
    } else if (arg == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    } else if (arg == "-q") {
      line.quiet = true;
    } else if (arg == "--info") {
      line.info = true;
    } else if (arg[1] == 'o' || arg[1] == 'j') {
      // "-o DIR" or "-oDIR"; the same for -j.
      const std::string name = arg.substr(0, 2);
      // Long options have '-' as their second character, so they cannot be mistaken for -o or -j
      // here. This test must come before the value is read: it is what keeps ++i below inside
      // args.
      if (arg.size() == 2 && i + 1 == args.size())
        return usage(name + " needs a value");
      // The index moves only when the value is a separate argument. "-j4" gives "4" and leaves i
      // alone; "-j 4" gives "4" and steps over it, so that the loop does not take it for a GIF.
      const std::string value = arg.size() > 2 ? arg.substr(2) : args[++i];
      if (name == "-o") {
        // Can only be reached with an empty separate argument, as in -o "", since the joined form
        // has at least one character after the letter. An empty -j value needs no such test
        // because parseDecimal refuses it.
        if (value.empty())
          return usage("-o needs a folder");
        line.outputDir = value;
      } else if (!parseJobs(value, &line.jobs)) {
        return usage("-j needs a number of workers from 1 to " + std::to_string(kMaxJobs));
      }
    } else if (const BatchArgument batch = parseBatchArgument(args, &i, &line);
               batch != BatchArgument::Taken) {
      // Both results other than Taken end the parse. Wrong has already put its reason in
      // line.usageError, which is handed on because usage() builds a new CommandLine; NotOne
      // leaves no reason, so the message names the argument itself. Options run together, such as
      // "-qr", end up here as unknown.
      return usage(batch == BatchArgument::Wrong ? line.usageError : "unknown option " + arg);
    }
  }
  // A --files-from list is enough without a GIF argument. The lists are not opened here, so this
  // cannot tell whether they name any GIF.
  if (line.gifs.empty() && line.filesFrom.empty())
    return usage("no GIF given");
  // A reference into line, so the default names set below are part of what is returned.
  FramePlan& plan = line.batch.framePlan;
  // Waits for the end of the loop because the format may come after the option: "--quality 80
  // --format jpeg" is as good as the reverse. flatteningGiven is needed since the stored quality
  // alone would not show whether the user typed it or it is the default.
  if (line.flatteningGiven && plan.encoding.hasAlpha())
    return usage("--quality and --background are for --format jpeg, which has no alpha");
  // "--sheet-columns 8" alone is refused here instead of being silently without effect; --sheet
  // may stand before or after it.
  if (line.sheetTuned && !plan.sheet.wanted)
    return usage("--sheet-columns, --sheet-padding, --sheet-max and --sheet-trim need --sheet");
  // The default template depends on the format, which is settled only now. A template the user
  // gave is left as it is and must pass the next check.
  if (!line.namesGiven)
    plan.names = defaultNamesFor(plan.encoding.format);
  // Has to follow the default above, so that the names tested are the ones the split will use. For
  // example, --format webp with --name {i}.png is refused, as a name must end in the format's
  // extension.
  if (const Result fits = namesFitFormat(plan); !fits)
    return usage("--name: " + fits.reason());
  return line;
}

// One string built from adjacent literals, each carrying its own line end. The limits and defaults
// in it are typed by hand, not taken from the constants that the parsers check, so a change to an
// option, such as the largest --sheet-max, has to be made here as well. The text contains bare
// percent signs, so it must be printed as plain data and never passed as a printf format.
std::string helpText() {
  return "Usage: tindrel-split [-o DIR] [-j N] [-q] [OPTION]... [--] GIF...\n"
         "   or: tindrel-split --info [--frames LIST] [--name TEMPLATE] [--] GIF...\n"
         "Writes every frame of each GIF, APNG, WebP or AVIF (told by its bytes, not its name; a\n"
         "still PNG, WebP or AVIF is one frame) as DIR/Split-<file name>/<i>.png (i from 0), then\n"
         "frames.json, the record of the split. A split is complete when its folder holds\n"
         "frames.json: a split that was stopped or failed leaves none.\n"
         "A folder already holding a split of the same GIF is split again in place; a folder\n"
         "holding anything else is left alone and the GIF goes to \"Split-<file name> (2)\",\n"
         "\"(3)\", ...\n"
         "\n"
         "  -o DIR     folder for the Split- folders (default: the current folder;\n"
         "             made when missing)\n"
         "  -j N       encode with N worker threads (default: one per CPU the process may\n"
         "             use: its affinity mask, or fewer under a cgroup CPU quota)\n"
         "  -q         no progress on stderr (shown only when stderr is a terminal)\n"
         "  --info     print the frames.json record each GIF's split would write, one JSON\n"
         "             line per GIF on stdout (frame hashes included); writes no file\n"
         "  --         ends the options: later arguments are GIFs, even when they start with -\n"
         "  --help     this text\n"
         "  --version  the version\n"
         "\n"
         "Large batches (a value follows as the next argument or after '='):\n"
         "  -r, --recursive     a GIF argument that is a folder means every *.gif, *.png,\n"
         "                      *.apng, *.webp and *.avif under it (any case), in sorted order,\n"
         "                      less still PNG, WebP and AVIF pictures (counted in one line)\n"
         "  --files-from FILE   GIF paths one per line (- for standard input), besides the\n"
         "                      arguments; blank lines and lines starting with # are skipped\n"
         "                      (write ./#name for a GIF whose name starts with #); a line\n"
         "                      holding a NUL byte is refused\n"
         "  -0, --null          --files-from lists are NUL-separated, taken as they are (as\n"
         "                      find -print0 and xargs -0 write and read them)\n"
         "  --mirror BASE       each GIF must lie under BASE; BASE/<folders>/<name> is split to\n"
         "                      DIR/<folders>/Split-<name>, whichever process splits it. With -r\n"
         "                      and a single folder argument, that folder is BASE by default\n"
         "  --shard K/N         only the GIFs whose path relative to BASE (or as given) hashes\n"
         "                      to K (64-bit FNV-1a of its bytes, modulo N; 0 <= K < N): N\n"
         "                      shards split every GIF once, on any machines\n"
         "  --skip-done         skip a GIF whose folder holds frames.json for the same file\n"
         "                      (size and SHA-256) listing the frames --frames asks for now,\n"
         "                      under the names --name gives now, written as asked now\n"
         "                      (--format, --quality, --background, --duplicates, --sheet\n"
         "                      and its options); reported as skipped\n"
         "  --frames LIST       only these 0-based frames, e.g. 0-9,20,30-; 10-40/2 takes every\n"
         "                      2nd frame of a range. Frames past a GIF's end are named on\n"
         "                      stderr; a list that names none of its frames fails that GIF\n"
         "  --name TEMPLATE     frame file names: {i} the index, {i:04} padded with zeros to 4\n"
         "                      digits, {n} and {n:04} the same from 1 (default {i}.png)\n"
         "  --duplicates keep|merge|once\n"
         "                      frames whose pictures are equal (every RGBA byte): keep writes\n"
         "                      each (the default); merge writes a run of consecutive equal\n"
         "                      frames once; once writes every distinct picture once.\n"
         "                      frames.json still lists every frame, with the file holding its\n"
         "                      picture; e.g. --duplicates merge\n"
         "  --format png|webp|jpeg\n"
         "                      the frames' file format (default png); webp is lossless and\n"
         "                      exact, jpeg puts each pixel over --background first. Names\n"
         "                      end in the format's extension ({i}.webp, {i}.jpg by default;\n"
         "                      a --name must end in it); frames.json says frameFormat and,\n"
         "                      for jpeg, jpegQuality and background. e.g. --format webp\n"
         "  --compression fast|default|smallest\n"
         "                      how hard PNG frames are compressed; the pixels are the same.\n"
         "                      fast: dithered GIF video in about 75 % of the default's CPU,\n"
         "                      files 1-4 % over ImageMagick's (others as the default);\n"
         "                      default: PNG bytes at or under ImageMagick's on GIFs and\n"
         "                      1.07-1.10 of them on APNG/WebP; smallest: 0.83-0.91 of them\n"
         "                      on GIF video (0.44 on screens), 0.89-0.96 on APNG/WebP, at\n"
         "                      4 to 55 times the default's CPU (bench/README.md)\n"
         "  --quality Q         JPEG quality from 1 to 100 (default 90)\n"
         "  --background COLOR  what transparency becomes in a JPEG: #rrggbb, white (the\n"
         "                      default) or black; e.g. --format jpeg --background '#202020'\n"
         "  --sheet [only]      also (with only: instead of the frame files) a sprite sheet:\n"
         "                      sheet.png and sheet.json, the JSON hash atlas PixiJS, Phaser\n"
         "                      and Aseprite read (frames by name with frame, rotated, trimmed,\n"
         "                      spriteSourceSize, sourceSize and duration, the played delay in\n"
         "                      ms; animations; meta). e.g. --sheet --sheet-columns 8\n"
         "  --sheet-columns N   frames per row (default: near square)\n"
         "  --sheet-padding P   transparent pixels between frames (default 0)\n"
         "  --sheet-max S       largest side of a sheet (default 4096, at most 16384); more\n"
         "                      frames go onto sheet-0.png, sheet-1.png, ..., each with its\n"
         "                      atlas, the first naming the others in meta.related_multi_packs\n"
         "  --sheet-trim        each frame cut to its painted box (trimmed, spriteSourceSize)\n"
         "  --manifest FILE     append one JSON line per GIF: source, folder, frames (written),\n"
         "                      status (done, cut, skipped, missing, failed, stopped), reason,\n"
         "                      seconds; several processes may append to one file at once;\n"
         "                      a line is whole or absent, and a lost one is exit status 3\n"
         "frames.json lists the frames written, under their names.\n"
         "\n"
         "Prints one line per split GIF on stdout, each failure with its reason on stderr.\n"
         "A GIF cut short keeps the frames it holds (as a browser shows them): its line ends in\n"
         "\"(cut short)\", stderr says where the file ends, frames.json has \"sourceEnds\":\n"
         "\"early\" and the manifest status \"cut\".\n"
         "\n"
         "Exit status:\n"
         "  0 every frame of every GIF written (or skipped as done)\n"
         "  1 some GIFs had problems (missing, unreadable, failed or cut short, or a folder\n"
         "    under -r not readable); the others were split. Also when the report cannot be\n"
         "    written to stdout\n"
         "  2 wrong usage\n"
         "  3 the output folder, a --files-from list or the --manifest file could not be\n"
         "    used (nothing was split), or a manifest line was lost\n"
         "  130 stopped by Ctrl+C, SIGTERM or SIGHUP (frames in flight are finished, no\n"
         "    temporary file is left; report lines a pipe's reader does not take within\n"
         "    50 ms of the stop are given up)\n";
}

}  // namespace tindrel::cli
