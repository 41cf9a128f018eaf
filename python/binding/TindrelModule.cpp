#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Animation.h"
#include "BatchCalls.h"
#include "tindrel/Engine.h"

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

// The same with the file named, as Python's own open() does: FileNotFoundError.filename is set.
[[noreturn]] void raiseFor(const std::string& path, const Result& result) {
  if (result.kind() == ErrorKind::Missing) {
    PyErr_SetObject(PyExc_FileNotFoundError, py::make_tuple(ENOENT, result.reason(), path).ptr());
    throw py::error_already_set();
  }
  if (result.kind() == ErrorKind::Cancelled)
    raise(result);
  raise(Result::failure(result.kind(), path + ": " + result.reason()));
}

[[noreturn]] void raiseClosed() {
  throw py::value_error("I/O operation on a closed GIF");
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

bool isBytesLike(const py::object& source) {
  return py::isinstance<py::bytes>(source) || py::isinstance<py::bytearray>(source) ||
         py::isinstance<py::memoryview>(source);
}

std::shared_ptr<Animation> openAnimation(py::object source) {
  // A binary file object (BytesIO, an open file, anything with read()): its bytes, read whole,
  // so nothing of the caller's stays in use.
  if (!isBytesLike(source) && !py::isinstance<py::str>(source) && py::hasattr(source, "read")) {
    source = source.attr("read")();
    if (!isBytesLike(source))
      throw py::type_error("the file object's read() must give bytes: open it in binary mode");
  }
  FrameImage image;
  std::optional<std::string> path;
  if (isBytesLike(source)) {
    std::vector<std::uint8_t> bytes = bytesOf(source);
    py::gil_scoped_release unlocked;
    image = FrameImage::fromBytes(std::move(bytes));
  } else {
    path = pathBytes(source);
    py::gil_scoped_release unlocked;
    image = FrameImage::open(*path);
  }
  if (image.frameCount() == 0) {
    const Result why = image.loadResult().ok() ? Result::failure(ErrorKind::NotAnImage,
                                                                 "not a readable image (no frames)")
                                               : image.loadResult();
    if (path)
      raiseFor(*path, why);
    raise(why);
  }
  // A module for animations: a still picture is most likely the wrong file.
  if (!image.animated()) {
    const char* kind = image.format() == FrameImage::Format::WebP ? "WebP" : "PNG";
    raise(Result::failure(ErrorKind::NotAnImage,
                          std::string("a still ") + kind + " image, not an animation (one frame)"));
  }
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
  if (animation.closed())
    raiseClosed();
  const std::size_t at = frameIndex(animation, index);
  py::array_t<std::uint8_t> out(
      {py::ssize_t(animation.height()), py::ssize_t(animation.width()), py::ssize_t(4)});
  std::uint8_t* pixels = out.mutable_data();
  bool copied = false;
  {
    py::gil_scoped_release unlocked;
    copied = animation.copyFrame(at, pixels);
  }
  if (!copied)
    raiseClosed();
  if (const Result state = animation.sourceState(); !state)
    raise(state);
  return out;
}

py::array_t<std::uint8_t> frames(Animation& animation, const std::vector<py::ssize_t>& wanted) {
  if (animation.closed())
    raiseClosed();
  std::vector<std::size_t> indices;
  indices.reserve(wanted.size());
  for (py::ssize_t index : wanted)
    indices.push_back(frameIndex(animation, index));
  py::array_t<std::uint8_t> out({py::ssize_t(indices.size()), py::ssize_t(animation.height()),
                                 py::ssize_t(animation.width()), py::ssize_t(4)});
  std::uint8_t* pixels = out.mutable_data();
  bool copied = false;
  {
    py::gil_scoped_release unlocked;
    copied = animation.copyFrames(indices, pixels);
  }
  if (!copied)
    raiseClosed();
  if (const Result state = animation.sourceState(); !state)
    raise(state);
  return out;
}

// One GIF into out_dir/Split-<name>; the folder it went to, as bytes (os.fsdecode gives the str).
py::bytes splitOne(const py::object& gifPath,
                   const py::object& outPath,
                   const std::optional<std::string>& frames,
                   const std::string& name,
                   unsigned jobs) {
  const std::string path = pathBytes(gifPath);
  const std::string outDir = pathBytes(outPath);
  BatchOptions options;
  options.framePlan = framePlanOf(frames, name);
  if (const Result made = makeOutputFolder(outDir); !made)
    raiseFor(outDir, made);
  BatchPlan plan = planBatch({path}, outDir, std::move(options));
  EncoderPool pool(jobs);
  SplitRun run = std::move(plan).start(pool);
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
  BatchOptions options;
  options.framePlan = framePlanOf(frames, name);
  if (const Result made = makeOutputFolder(outDir); !made)
    raiseFor(outDir, made);
  if (!mirrorPath.is_none())
    options.mirrorBase = pathBytes(mirrorPath);
  options.skipDone = skipDone;
  BatchPlan plan = planBatch(paths, outDir, std::move(options));
  std::vector<ManifestEntry> entries = std::move(plan.settled);
  EncoderPool pool(jobs);
  SplitRun run = std::move(plan).start(pool);
  bool interrupted = false;
  runWithoutGil(run, &entries, &interrupted);
  if (interrupted)
    throw py::error_already_set();
  std::vector<std::string> lines;
  for (const ManifestEntry& entry : entries)
    lines.push_back(entry.jsonLine());
  return lines;
}

// gif[start:stop:step] as Python slices lists: the frames it selects, as one array.
py::array_t<std::uint8_t> sliced(Animation& animation, const py::slice& slice) {
  py::ssize_t start = 0, stop = 0, step = 0, length = 0;
  if (!slice.compute(py::ssize_t(animation.frameCount()), &start, &stop, &step, &length))
    throw py::error_already_set();
  std::vector<py::ssize_t> wanted;
  for (py::ssize_t i = 0; i < length; ++i)
    wanted.push_back(start + i * step);
  return frames(animation, wanted);
}

std::string describe(const Animation& animation) {
  std::string text = "<tindrel.Animation " + std::to_string(animation.width()) + "x" +
                     std::to_string(animation.height()) + ", " +
                     std::to_string(animation.frameCount()) + " frames";
  if (!animation.loopCount())
    text += ", plays once";
  else if (*animation.loopCount() == 0)
    text += ", loops forever";
  else
    text += ", loops " + std::to_string(*animation.loopCount()) + " times";
  return text + (animation.closed() ? ", closed>" : ">");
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

  py::class_<Animation, std::shared_ptr<Animation>>(
      module, "Animation",
      "An opened animated GIF, PNG or WebP (from tindrel.open): its size, delays and loop count, "
      "and its\n"
      "frames composed as browsers show them, as uint8 arrays (height, width, 4) of straight\n"
      "RGBA. gif[i] is one frame (negative i counts from the end), gif[a:b:c] the frames of\n"
      "the slice as one array (k, height, width, 4); iterating walks every frame in order.\n"
      "close() or a with block lets go of the file; frames read after it raise ValueError.")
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
      .def("__getitem__", &sliced, py::arg("slice"))
      .def("close", &Animation::close,
           "lets go of the file (its descriptor) and the decoded frames; frames read later "
           "raise ValueError. Closing twice is harmless")
      .def_property_readonly("closed", &Animation::closed, "True after close()")
      .def("__enter__", [](const std::shared_ptr<Animation>& self) { return self; })
      .def(
          "__exit__",
          [](Animation& self, const py::args&) {
            self.close();
            return false;
          },
          "closes the GIF at the end of a with block")
      .def("__repr__", &describe)
      .def(
          "frames", &frames, py::arg("indices"),
          "the frames at `indices` (any order, repeats allowed): uint8 array (k, height, width, 4)")
      .def("__iter__", [](const std::shared_ptr<Animation>& self) {
        if (self->closed())
          raiseClosed();
        return FrameIterator{self, 0};
      });

  module.def("open", &openAnimation, py::arg("source"),
             "Opens a GIF, APNG or animated WebP from a path (str or os.PathLike; names need not\n"
             "be UTF-8), its bytes (bytes, bytearray or memoryview, in any strides) or a binary\n"
             "file object (anything with read(), e.g. BytesIO or a file opened with 'rb'; it is\n"
             "read whole). Returns an Animation; use it in a with block or close() it to let go\n"
             "of the file. The format is told by the bytes, never the name.\n"
             "Raises FileNotFoundError (with .filename) for a missing file, OSError for one that\n"
             "cannot be read or changed since, ValueError for bytes that are not a readable\n"
             "animated GIF, PNG (APNG) or WebP (a still PNG or WebP picture is refused).");
  module.def("_split", &splitOne, py::arg("path"), py::arg("out_dir"), py::arg("frames"),
             py::arg("name"), py::arg("jobs") = 0);
  module.def("_split_batch", &splitBatch, py::arg("paths"), py::arg("out_dir"),
             py::arg("mirror") = py::none(), py::arg("skip_done") = true,
             py::arg("frames") = py::none(), py::arg("name") = "{i}.png", py::arg("jobs") = 0);
}
