/*
 * Runs a split for Python without holding the GIL, and turns the choices a Python caller gives
 * into a checked frame plan. The run loop steps the split, feeds its events to a recorder and
 * watches for signals at two places that share one interrupted flag, which the caller reads
 * afterwards. A wrong choice in a plan ends in ValueError.
 */
#include "BatchCalls.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace tindrel::python {
namespace {

constexpr unsigned kStepsBetweenSignalChecks = 64;

}  // namespace

void runWithoutGil(SplitRun& run, std::vector<ManifestEntry>* entries, bool* interrupted) {
  ManifestRecorder recorder;
  // Ctrl+C ends a wait for another process's split of the same GIF too.
  run.setStopCheck([interrupted] {
    py::gil_scoped_acquire locked;
    // Once the flag is set Python is not asked again: the signal's exception stays pending for the
    // caller to throw.
    if (!*interrupted && PyErr_CheckSignals() != 0)
      *interrupted = true;
    return *interrupted;
  });
  py::gil_scoped_release unlocked;
  for (unsigned steps = 1; !run.done(); ++steps) {
    run.step();
    if (*interrupted)
      run.cancel();
    // After a cancel the loop goes on until the run is done, so the last events still reach the
    // recorder.
    for (const SplitEvent& event : run.takeEvents()) {
      if (auto entry = recorder.observe(event); entry && entries)
        entries->push_back(std::move(*entry));
    }
    if (steps % kStepsBetweenSignalChecks == 0 && !*interrupted) {
      py::gil_scoped_acquire locked;
      if (PyErr_CheckSignals() != 0) {
        *interrupted = true;
        run.cancel();
      }
    }
  }
}

FramePlan framePlanOf(const std::optional<std::string>& frames,
                      const std::optional<std::string>& name,
                      const FileChoices& files) {
  FramePlan plan;
  const auto check = [](const char* what, const Result& parsed) {
    if (!parsed)
      throw py::value_error(std::string(what) + parsed.reason());
  };
  check("duplicates: ", parseDuplicates(files.duplicates, &plan.duplicates));
  check("format: ", parseFrameFormat(files.format, &plan.encoding.format));
  // Relies on the format parsed just above.
  if (plan.encoding.hasAlpha() && (files.quality || files.background))
    throw py::value_error("quality and background are for format='jpeg', which has no alpha");
  if (files.quality)
    check("quality: ", parseQuality(std::to_string(*files.quality), &plan.encoding.quality));
  if (files.background)
    check("background: ", parseBackground(*files.background, &plan.encoding.background));
  plan.sheet = files.sheet;
  if (plan.sheet.maxSide < 1 || plan.sheet.maxSide > SheetOptions::kLargestMaxSide)
    throw py::value_error("sheet_max: 1 to " + std::to_string(SheetOptions::kLargestMaxSide) +
                          ", not " + std::to_string(plan.sheet.maxSide));
  if (frames)
    check("", FrameSelection::parse(*frames, &plan.frames));
  if (name)
    check("", FrameNameTemplate::parse(*name, &plan.names));
  else
    plan.names = defaultNamesFor(plan.encoding.format);
  // Comes last because it compares the names with the format, and both must be in the plan.
  check("name: ", namesFitFormat(plan));
  return plan;
}

}  // namespace tindrel::python
