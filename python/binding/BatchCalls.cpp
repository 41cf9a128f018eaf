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
    if (!*interrupted && PyErr_CheckSignals() != 0)
      *interrupted = true;
    return *interrupted;
  });
  py::gil_scoped_release unlocked;
  for (unsigned steps = 1; !run.done(); ++steps) {
    run.step();
    if (*interrupted)
      run.cancel();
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

FramePlan framePlanOf(const std::optional<std::string>& frames, const std::string& name) {
  FramePlan plan;
  if (frames) {
    if (const Result parsed = FrameSelection::parse(*frames, &plan.frames); !parsed)
      throw py::value_error(parsed.reason());
  }
  if (const Result parsed = FrameNameTemplate::parse(name, &plan.names); !parsed)
    throw py::value_error(parsed.reason());
  return plan;
}

}  // namespace tindrel::python
