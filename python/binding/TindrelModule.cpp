#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "python/binding/Animation.h"
#include "python/binding/BatchCalls.h"

namespace py = pybind11;

namespace tindrel::python {
namespace {

// Python's own exception classes, so callers catch what they would for any file.
[[noreturn]] void raise(const Result& result) {
  PyObject* type = PyExc_OSError;
  switch (result.kind()) {
    case ErrorKind::Missing:
      type = PyExc_FileNotFoundError;
      break;
    case ErrorKind::NotAnImage:
    case ErrorKind::TooLarge:
      type = PyExc_ValueError;
      break;
    case ErrorKind::Cancelled:
      type = PyExc_KeyboardInterrupt;
      break;
    default:
      break;
  }
  // Reasons may hold file names that are not UTF-8: kept as os.fsdecode keeps them.
  const std::string& reason = result.reason();
  PyObject* text =
      PyUnicode_DecodeUTF8(reason.data(), py::ssize_t(reason.size()), "surrogateescape");
  if (text) {
    PyErr_SetObject(type, text);
    Py_DECREF(text);
  }
  throw py::error_already_set();
}

// The buffer's bytes in C order, whatever its strides (a reversed or stepped memoryview).
std::vector<std::uint8_t> bytesOf(const py::object& source) {
  Py_buffer view;
  if (PyObject_GetBuffer(source.ptr(), &view, PyBUF_FULL_RO) != 0)
    throw py::error_already_set();
  std::vector<std::uint8_t> bytes(std::size_t(view.len));
  const int copied = PyBuffer_ToContiguous(bytes.data(), &view, view.len, 'C');
  PyBuffer_Release(&view);
  if (copied != 0)
    throw py::error_already_set();
  return bytes;
}

// A path as the file system takes it: str (surrogateescape, as os.fsencode), bytes or
// os.PathLike.
std::string pathBytes(const py::handle& path) {
  return py::module_::import("os").attr("fsencode")(path).cast<std::string>();
}

std::shared_ptr<Animation> openAnimation(const py::object& source) {
  FrameImage image;
  if (py::isinstance<py::bytes>(source) || py::isinstance<py::bytearray>(source) ||
      py::isinstance<py::memoryview>(source)) {
    std::vector<std::uint8_t> bytes = bytesOf(source);
    py::gil_scoped_release unlocked;
    image = FrameImage::fromBytes(std::move(bytes));
  } else {
    const std::string path = pathBytes(source);
    py::gil_scoped_release unlocked;
    image = FrameImage::open(path);
  }
  if (image.frameCount() == 0)
    raise(image.loadResult().ok()
              ? Result::failure(ErrorKind::NotAnImage, "not a readable image (no frames)")
              : image.loadResult());
  return std::make_shared<Animation>(std::move(image));
}

// Python's rules for an index: negative counts from the end.
std::size_t frameIndex(const Animation& animation, py::ssize_t index) {
  const auto count = py::ssize_t(animation.frameCount());
  if (index < -count || index >= count)
    throw py::index_error("frame " + std::to_string(index) + " out of range (the GIF has " +
                          std::to_string(count) + " frames)");
  return std::size_t(index < 0 ? index + count : index);
}

py::array_t<std::uint8_t> frame(Animation& animation, py::ssize_t index) {
  const std::size_t at = frameIndex(animation, index);
  py::array_t<std::uint8_t> out(
      {py::ssize_t(animation.height()), py::ssize_t(animation.width()), py::ssize_t(4)});
  std::uint8_t* pixels = out.mutable_data();
  {
    py::gil_scoped_release unlocked;
    animation.copyFrame(at, pixels);
  }
  if (const Result state = animation.sourceState(); !state)
    raise(state);
  return out;
}

py::array_t<std::uint8_t> frames(Animation& animation, const std::vector<py::ssize_t>& wanted) {
  std::vector<std::size_t> indices;
  indices.reserve(wanted.size());
  for (py::ssize_t index : wanted)
    indices.push_back(frameIndex(animation, index));
  py::array_t<std::uint8_t> out({py::ssize_t(indices.size()), py::ssize_t(animation.height()),
                                 py::ssize_t(animation.width()), py::ssize_t(4)});
  std::uint8_t* pixels = out.mutable_data();
  {
    py::gil_scoped_release unlocked;
    animation.copyFrames(indices, pixels);
  }
  if (const Result state = animation.sourceState(); !state)
    raise(state);
  return out;
}

Result makeOutputFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error && std::filesystem::is_directory(folder, error))
    return Result::success();
  return Result::failure(ErrorKind::WriteFailed,
                         folder + ": folder not writable (" +
                             (error ? error.message() : "a file of that name is in the way") + ")");
}

// One GIF into out_dir/Split-<name>; the folder it went to, as bytes (os.fsdecode gives the str).
py::bytes splitOne(const py::object& gifPath,
                   const py::object& outPath,
                   const std::optional<std::string>& frames,
                   const std::string& name,
                   unsigned jobs) {
  const std::string path = pathBytes(gifPath);
  const std::string outDir = pathBytes(outPath);
  const FramePlan plan = framePlanOf(frames, name);
  if (const Result made = makeOutputFolder(outDir); !made)
    raise(made);
  EncoderPool pool(jobs);
  SplitRun run({path}, outDir, pool, SplitOrder::FirstToLast);
  run.setFramePlan(plan);
  bool interrupted = false;
  std::vector<ManifestEntry> entries;
  runWithoutGil(run, &entries, &interrupted);
  if (interrupted)
    throw py::error_already_set();
  const SplitRunSummary summary = run.finish();
  if (summary.missing)
    raise(Result::failure(ErrorKind::Missing, path + ": file does not exist"));
  if (summary.firstFailure)
    raise(Result::failure(
        summary.firstFailure->result.kind(),
        summary.firstFailure->failurePath + ": " + summary.firstFailure->result.reason()));
  return py::bytes(entries.front().folder);
}

// A batch as one `tindrel-split` process would split it; its manifest lines.
std::vector<std::string> splitBatch(const py::iterable& gifPaths,
                                    const py::object& outPath,
                                    const py::object& mirrorPath,
                                    bool skipDone,
                                    const std::optional<std::string>& frames,
                                    const std::string& name,
                                    unsigned jobs) {
  std::vector<std::string> paths;
  for (const py::handle path : gifPaths)
    paths.push_back(pathBytes(path));
  const std::string outDir = pathBytes(outPath);
  const FramePlan framePlan = framePlanOf(frames, name);
  if (const Result made = makeOutputFolder(outDir); !made)
    raise(made);
  BatchOptions options;
  if (!mirrorPath.is_none())
    options.mirrorBase = pathBytes(mirrorPath);
  options.skipDone = skipDone;
  BatchPlan plan = planBatch(paths, outDir, options, framePlan);
  std::vector<ManifestEntry> entries = std::move(plan.settled);
  EncoderPool pool(jobs);
  SplitRun run(std::move(plan.gifPaths), outDir, pool, SplitOrder::FirstToLast);
  run.setDestinations(std::move(plan.destinations));
  run.setFirstNamesTaken(std::move(plan.firstNamesTaken));
  run.setFramePlan(framePlan);
  bool interrupted = false;
  runWithoutGil(run, &entries, &interrupted);
  if (interrupted)
    throw py::error_already_set();
  std::vector<std::string> lines;
  for (const ManifestEntry& entry : entries)
    lines.push_back(entry.jsonLine());
  return lines;
}

// Walks the frames in order, which is the cheap way through a GIF.
struct FrameIterator {
  std::shared_ptr<Animation> animation;
  std::size_t next = 0;
};

}  // namespace
}  // namespace tindrel::python

PYBIND11_MODULE(_tindrel, module) {
  using namespace tindrel::python;
  module.doc() = "Browser-exact frames of animated GIFs";
  module.attr("__version__") = TINDREL_VERSION;

  py::class_<FrameIterator>(module, "FrameIterator")
      .def("__iter__", [](FrameIterator& self) -> FrameIterator& { return self; })
      .def("__next__", [](FrameIterator& self) {
        if (self.next >= self.animation->frameCount())
          throw py::stop_iteration();
        return frame(*self.animation, py::ssize_t(self.next++));
      });

  py::class_<Animation, std::shared_ptr<Animation>>(module, "Animation")
      .def_property_readonly("width", &Animation::width, "canvas width in pixels")
      .def_property_readonly("height", &Animation::height, "canvas height in pixels")
      .def_property_readonly("delays_ms", &Animation::delaysMs,
                             "each frame's delay in milliseconds, as the file gives it")
      .def_property_readonly("loop_count", &Animation::loopCount,
                             "0 = loops forever, None = the file does not say (plays once)")
      .def_property_readonly(
          "ends_early",
          [](const Animation& self) -> py::object {
            const auto& end = self.endsEarly();
            if (!end)
              return py::none();
            py::dict where;
            where["byte"] = end->atByte;
            where["frame"] = end->inFrame;
            where["frame_cut"] = end->frameCut;
            return std::move(where);
          },
          "None for a whole file; for a file cut short, where it ends: {'byte', 'frame', "
          "'frame_cut'} (the frame it ends in, or len() when it ends between frames)")
      .def("__len__", &Animation::frameCount)
      .def("frame", &frame, py::arg("index"),
           "frame `index` composed on the canvas: uint8 array (height, width, 4), straight RGBA")
      .def("__getitem__", &frame, py::arg("index"))
      .def(
          "frames", &frames, py::arg("indices"),
          "the frames at `indices` (any order, repeats allowed): uint8 array (k, height, width, 4)")
      .def("__iter__", [](const std::shared_ptr<Animation>& self) {
        return FrameIterator{self, 0};
      });

  module.def("open", &openAnimation, py::arg("source"),
             "opens a GIF from a path (str or os.PathLike; names need not be UTF-8) or from "
             "its bytes (bytes, bytearray or any buffer, e.g. a memoryview)");
  module.def("_split", &splitOne, py::arg("path"), py::arg("out_dir"), py::arg("frames"),
             py::arg("name"), py::arg("jobs") = 0);
  module.def("_split_batch", &splitBatch, py::arg("paths"), py::arg("out_dir"),
             py::arg("mirror") = py::none(), py::arg("skip_done") = true,
             py::arg("frames") = py::none(), py::arg("name") = "{i}.png", py::arg("jobs") = 0);
}
