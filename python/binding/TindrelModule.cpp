/*
 * Exposes animations and splits to Python: opens a source, hands out composed frames, sheets and
 * frame records as numpy arrays and dicts, and runs split batches. Decoding and splitting run with
 * the GIL released, and their outcome comes back as a value that is turned into an exception once
 * the GIL is held again. An index may be accepted before the frame count is final; copying the
 * frame then tells whether it exists, and what needs the count settles the animation first. The
 * attributes _source and _frame_records live on the Python object, for pickling and for kept
 * records.
 */
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
  // OSError stands for the kinds the switch does not list. The GIL must be held here, since the
  // function sets Python's error indicator and then throws it.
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
  // A failed decode has already set an exception of its own, which the throw below then carries
  // instead.
  if (text) {
    PyErr_SetObject(type, text);
    Py_DECREF(text);
  }
  throw py::error_already_set();
}

// The same with the file named, as Python's own open() does: FileNotFoundError.filename is set.
[[noreturn]] void raiseFor(const std::string& path, const Result& result) {
  // Given a tuple of number, text and name, Python builds the OSError with errno, strerror and
  // filename filled in; a bare string would leave them None. The name is decoded as the file
  // system's, so a path that is not UTF-8 still gets through.
  const auto withErrno = [&](PyObject* type, int number) {
    const py::object name = py::reinterpret_steal<py::object>(
        PyUnicode_DecodeFSDefaultAndSize(path.data(), py::ssize_t(path.size())));
    if (!name)
      throw py::error_already_set();
    PyErr_SetObject(type, py::make_tuple(number, result.reason(), name).ptr());
    throw py::error_already_set();
  };
  if (result.kind() == ErrorKind::Missing)
    withErrno(PyExc_FileNotFoundError, ENOENT);
  // The error_code form of is_directory answers false on a failed lookup instead of throwing a C++
  // exception that would hide the real reason.
  std::error_code error;
  if (result.kind() == ErrorKind::Unreadable && std::filesystem::is_directory(path, error))
    withErrno(PyExc_IsADirectoryError, EISDIR);
  if (result.kind() == ErrorKind::Cancelled)
    raise(result);
  raise(Result::failure(result.kind(), path + ": " + result.reason()));
}

[[noreturn]] void raiseClosed() {
  throw py::value_error("I/O operation on a closed GIF");
}

// The buffer's bytes in C order, whatever its strides (a reversed or stepped memoryview).
std::vector<std::uint8_t> bytesOf(const py::object& source) {
  // PyBUF_FULL_RO accepts read-only and strided buffers alike. The bytes are copied so that the
  // decoder can use them with the GIL released, whatever the caller does to a bytearray meanwhile.
  Py_buffer view;
  if (PyObject_GetBuffer(source.ptr(), &view, PyBUF_FULL_RO) != 0)
    throw py::error_already_set();
  std::vector<std::uint8_t> bytes(std::size_t(view.len));
  const int copied = PyBuffer_ToContiguous(bytes.data(), &view, view.len, 'C');
  // Released before the result is looked at, so a failed copy does not leave the caller's buffer
  // locked against resizing.
  PyBuffer_Release(&view);
  if (copied != 0)
    throw py::error_already_set();
  return bytes;
}

// A path as the file system takes it: str (surrogateescape, as os.fsencode), bytes or
// os.PathLike.
std::string pathBytes(const py::handle& path) {
  // The cast takes the bytes object's contents as they are, with no UTF-8 step. fsencode raises
  // TypeError for anything that is not a path.
  return py::module_::import("os").attr("fsencode")(path).cast<std::string>();
}

// Decides that a bytes object is a file's contents and not a path, though pathBytes would take it
// as one. So openAnimation asks this first.
bool isBytesLike(const py::object& source) {
  return py::isinstance<py::bytes>(source) || py::isinstance<py::bytearray>(source) ||
         py::isinstance<py::memoryview>(source);
}

// `source` as tindrel.open() hands it on: bytes (the file's own) or a path (str).
// A PNG's or WebP's frames are not all decoded to find damage here: Animation checks them as it
// goes, and the count it gives is the one that check gives.
std::shared_ptr<Animation> openAnimation(const py::object& source) {
  // Exactly one of the two is filled, and path tells later whether an error can name a file. Both
  // are converted before the GIL is released.
  std::optional<std::string> path;
  std::vector<std::uint8_t> bytes;
  if (isBytesLike(source))
    bytes = bytesOf(source);
  else
    path = pathBytes(source);
  FrameImage image;
  Result why;
  {
    py::gil_scoped_release unlocked;
    ImageFile file;
    const Result opened = path ? openImageDeferringCheck(*path, file)
                               : openImageBytesDeferringCheck(std::move(bytes), file);
    // The frame count decides, so an open that succeeds with zero frames fails too, with a reason
    // made here. Otherwise why keeps its initial value, which the test below takes as success.
    if (file.frameCount() == 0)
      why = opened.ok() ? Result::failure(ErrorKind::NotAnImage, "not a readable image (no frames)")
                        : opened;
    else
      image = FrameImage(std::move(file));
  }
  std::shared_ptr<Animation> animation;
  if (why) {
    // With the frame check put off, a first frame that does not decode shows only now.
    // checkFirstFrame has to run before anyone else gets the animation, and it composes a frame,
    // hence the released GIL.
    animation = std::make_shared<Animation>(std::move(image));
    py::gil_scoped_release unlocked;
    why = animation->checkFirstFrame();
  }
  if (!why) {
    if (path)
      raiseFor(*path, why);
    raise(why);
  }
  return animation;
}

// The animation with its frame count final: checks the frames not yet seen, the GIL released.
Animation& settled(Animation& animation) {
  // Asking first spares a settled animation the release and retaking of the GIL. The question
  // takes the animation's lock with the GIL held, so code holding that lock must never wait for
  // the GIL, or both threads would stop.
  if (!animation.settled()) {
    py::gil_scoped_release unlocked;
    animation.settle();
  }
  return animation;
}

// Python's rules for an index: negative counts from the end. An index the animation may hold
// is taken before the count is final (copying the frame tells).
std::size_t frameIndex(Animation& animation, py::ssize_t index) {
  // Only an index of 0 or more can be taken unsettled, because a negative one has no meaning
  // without the final count. The result is then provisional, and callers must handle PastEnd.
  if (index >= 0 && animation.mayHold(std::size_t(index)) && !animation.settled())
    return std::size_t(index);
  // Signed, so that it can be negated and compared with index: with 10 frames -1 gives 9, while
  // -11 and 10 raise.
  const auto count = py::ssize_t(settled(animation).frameCount());
  if (index < -count || index >= count)
    throw py::index_error("frame " + std::to_string(index) + " out of range (the GIF has " +
                          std::to_string(count) + " frames)");
  return std::size_t(index < 0 ? index + count : index);
}

// Frame `at` (which the animation may hold); none when the file turned out to end before it.
std::optional<py::array_t<std::uint8_t>> frameIfHeld(Animation& animation, std::size_t at) {
  // Allocated, and its pointer taken, while the GIL is held; the copy below then writes to plain
  // memory. Width and height are fixed at opening, so the shape holds even if the count shrinks.
  py::array_t<std::uint8_t> out(
      {py::ssize_t(animation.height()), py::ssize_t(animation.width()), py::ssize_t(4)});
  std::uint8_t* pixels = out.mutable_data();
  Animation::Copied copied = Animation::Copied::Closed;
  {
    py::gil_scoped_release unlocked;
    copied = animation.copyFrame(at, pixels);
  }
  if (copied == Animation::Copied::Closed)
    raiseClosed();
  if (copied == Animation::Copied::PastEnd)
    return std::nullopt;
  // Asked after the copy, since a file rewritten during the read would give pixels that are not
  // its own. The filled array is then dropped.
  if (const Result state = animation.sourceState(); !state)
    raise(state);
  return out;
}

// A provisional index can turn out too high. If the file describes 20 frames and frame 12 is the
// first damaged one, frame(15) is let through, the copy finds the end and settles the count at 12,
// and asking frameIndex again raises IndexError with that count.
py::array_t<std::uint8_t> frame(Animation& animation, py::ssize_t index) {
  if (animation.closed())
    raiseClosed();
  if (auto out = frameIfHeld(animation, frameIndex(animation, index)))
    return std::move(*out);
  (void)frameIndex(animation, index);  // raises now that the count is known
  throw py::index_error("frame " + std::to_string(index) + " out of range");
}

// Every frame on one sheet, named as a split names them ({i}.png), each shown for its played
// delay; the atlas as tindrel-split --sheet writes it.
py::tuple sheet(Animation& animation, std::uint32_t columns, std::uint32_t padding, bool trim) {
  settled(animation);
  const ImageFile file = animation.file();
  if (!file)
    raiseClosed();
  SheetOptions options;
  options.wanted = true;
  options.columns = columns;
  options.padding = padding;
  options.trim = trim;
  options.maxSide = SheetOptions::kLargestMaxSide;
  std::vector<SheetFrame> cells;
  const FrameNameTemplate names;
  for (std::size_t i = 0; i < animation.frameCount(); ++i)
    cells.push_back({i, names.nameOf(i), animation.playedDelaysMs()[i]});
  std::optional<SheetPage> only;
  Result built;
  {
    py::gil_scoped_release unlocked;
    // The callback runs with the GIL released and so touches no Python object: a sheet of several
    // pages is refused through a Result, and a single page is kept by moving it into only.
    built = buildSpriteSheet(file, cells, {}, options, "animation", [&](SheetPage& page) {
      if (page.count > 1)
        return Result::failure(ErrorKind::TooLarge,
                               "the frames do not fit one sheet of " +
                                   std::to_string(SheetOptions::kLargestMaxSide) +
                                   " pixels a side; tindrel-split --sheet writes pages");
      only = std::move(page);
      return Result::success();
    });
  }
  if (!built)
    throw py::value_error(built.reason());
  if (const Result state = animation.sourceState(); !state)
    raise(state);
  if (!only)
    throw py::value_error("no frames to put on a sheet");
  py::array_t<std::uint8_t> pixels(
      {py::ssize_t(only->image.height), py::ssize_t(only->image.width), py::ssize_t(4)});
  std::copy(only->image.pixels.begin(), only->image.pixels.end(), pixels.mutable_data());
  py::object atlas = py::module_::import("json").attr("loads")(only->atlas);
  return py::make_tuple(pixels, atlas);
}

// Indices are judged one at a time, so a later negative one can settle the count after an earlier
// one was let through. Say the file describes 10 frames and frame 2 is damaged: for [3, -1] the 3
// passes, the -1 settles the count at 2 and becomes 1, and copyFrames then answers PastEnd for 3.
// An empty list gives an array with a first dimension of 0.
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
  Animation::Copied copied = Animation::Copied::Closed;
  {
    py::gil_scoped_release unlocked;
    copied = animation.copyFrames(indices, pixels);
  }
  if (copied == Animation::Copied::Closed)
    raiseClosed();
  // The count is final now, so running the caller's own indices through frameIndex again names the
  // first bad one as the caller wrote it.
  if (copied == Animation::Copied::PastEnd) {
    for (py::ssize_t index : wanted)  // the first past the count raises, as it would have
      (void)frameIndex(animation, index);
    throw py::index_error("a frame out of range");
  }
  if (const Result state = animation.sourceState(); !state)
    raise(state);
  return out;
}

// The frames at `indices` (rising) as frames.json lists them, each a dict without "file": a frame
// read here has no PNG.
py::list frameRecords(Animation& animation, const std::vector<std::size_t>& indices) {
  const ImageFile file = animation.file();
  if (!file)
    raiseClosed();
  std::string line;
  {
    py::gil_scoped_release unlocked;
    line = frameRecordsLineOf(file, indices);
  }
  if (const Result state = file.sourceState(); !state)
    raise(state);
  py::list records = py::module_::import("json").attr("loads")(line);
  for (const py::handle record : records)
    record.attr("pop")("file");
  return records;
}

// Copies of the kept records, so a caller that changes one changes nothing here.
py::list copiesOf(const py::list& records) {
  py::list copies;
  for (const py::handle record : records)
    copies.append(record.attr("copy")());
  return copies;
}

// Frame `index`'s record: composes it and the frame before it (for changedPixels), unless
// frame_info was asked for before.
py::object frameInfo(const py::object& self, py::ssize_t index) {
  auto& animation = settled(self.cast<Animation&>());
  if (animation.closed())
    raiseClosed();
  const std::size_t at = frameIndex(animation, index);
  if (py::hasattr(self, "_frame_records"))
    return self.attr("_frame_records")[py::int_(at)].attr("copy")();
  // Only what changedPixels needs is composed: index 5 asks for frames 4 and 5 and the last record
  // is returned; index 0 has no frame before it and goes alone.
  const py::list records = frameRecords(
      animation, at ? std::vector<std::size_t>{at - 1, at} : std::vector<std::size_t>{0});
  return records[records.size() - 1];
}

// Every frame's record, made in one walk the first time and kept (the file does not change
// under an Animation: a changed file raises instead).
py::list allFrameInfo(const py::object& self) {
  auto& animation = settled(self.cast<Animation&>());
  // Asked before the kept records are looked at, so closing ends access to them as well.
  if (animation.closed())
    raiseClosed();
  if (!py::hasattr(self, "_frame_records")) {
    // The indices 0 to count - 1, rising as frameRecords expects them. The attribute is set only
    // when the whole walk succeeded, so a failure leaves nothing half made behind.
    std::vector<std::size_t> every(animation.frameCount());
    for (std::size_t i = 0; i < every.size(); ++i)
      every[i] = i;
    self.attr("_frame_records") = frameRecords(animation, every);
  }
  return copiesOf(self.attr("_frame_records"));
}

// When each frame comes on screen as a browser plays it, in seconds from the first.
std::vector<double> timestamps(Animation& animation) {
  std::vector<double> times;
  // The sum stays in whole milliseconds and is divided only for output, so rounding errors do not
  // pile up. Played delays 100, 40, 40 give 0.0, 0.1 and 0.14; the last delay affects no entry.
  std::uint64_t atMs = 0;
  for (std::uint32_t delay : settled(animation).playedDelaysMs()) {
    times.push_back(double(atMs) / 1000.0);
    atMs += delay;
  }
  return times;
}

// Runs a planned batch on `jobs` encoders with the GIL released, each GIF's manifest entry
// appended to *entries; Ctrl+C raises KeyboardInterrupt.
SplitRunSummary runPlanned(BatchPlan plan, unsigned jobs, std::vector<ManifestEntry>* entries) {
  // Declared before the run so that it is destroyed after it.
  EncoderPool pool(jobs);
  SplitRun run = std::move(plan).start(pool);
  bool interrupted = false;
  runWithoutGil(run, entries, &interrupted);
  // The signal check left its exception pending in Python, and error_already_set picks it up.
  // finish() is then skipped and no summary is made.
  if (interrupted)
    throw py::error_already_set();
  return run.finish();
}

// One GIF into out_dir/Split-<name>; the folder it went to, as bytes (os.fsdecode gives the str).
py::bytes splitOne(const py::object& gifPath,
                   const py::object& outPath,
                   const std::optional<std::string>& frames,
                   const std::optional<std::string>& name,
                   unsigned jobs,
                   const std::string& duplicates,
                   const std::string& format,
                   std::optional<int> quality,
                   const std::optional<std::string>& background,
                   bool sheetWanted,
                   bool sheetOnly,
                   std::uint32_t sheetColumns,
                   std::uint32_t sheetPadding,
                   std::uint32_t sheetMax,
                   bool sheetTrim,
                   const std::string& compression) {
  const std::string path = pathBytes(gifPath);
  const std::string outDir = pathBytes(outPath);
  SheetOptions sheet;
  sheet.wanted = sheetWanted;
  sheet.only = sheetWanted && sheetOnly;
  sheet.columns = sheetColumns;
  sheet.padding = sheetPadding;
  sheet.maxSide = sheetMax;
  sheet.trim = sheetTrim;
  BatchOptions options;
  // Checked before the folder is made, so a wrong choice raises without leaving an empty folder
  // behind.
  options.framePlan =
      framePlanOf(frames, name, {duplicates, format, quality, background, sheet, compression});
  if (const Result made = makeOutputFolder(outDir); !made)
    raiseFor(outDir, made);
  std::vector<ManifestEntry> entries;
  const SplitRunSummary summary =
      runPlanned(planBatch({path}, outDir, std::move(options)), jobs, &entries);
  if (summary.missing)
    raiseFor(path, Result::failure(ErrorKind::Missing, "file does not exist"));
  // A failure of the GIF itself is raised like a failed open(), with errno and filename where the
  // kind allows; one at another path only has that path put into its text.
  if (summary.firstFailure && summary.firstFailure->failurePath == path)
    raiseFor(path, summary.firstFailure->result);
  if (summary.firstFailure)
    raise(Result::failure(
        summary.firstFailure->result.kind(),
        summary.firstFailure->failurePath + ": " + summary.firstFailure->result.reason()));
  // Frames the list names past the end were not written: the caller hears which.
  if (const std::string& reason = entries.front().reason;
      reason.find("past the end") != std::string::npos &&
      PyErr_WarnEx(PyExc_UserWarning, (path + ": " + reason).c_str(), 1) != 0)
    throw py::error_already_set();
  // Bytes, because the folder's name may not be valid UTF-8. When Python's filters turn the
  // warning above into an error, that is raised instead, after the split has already run.
  return py::bytes(entries.front().folder);
}

// A batch as one `tindrel-split` process would split it; its manifest lines.
std::vector<std::string> splitBatch(const py::iterable& gifPaths,
                                    const py::object& outPath,
                                    const py::object& mirrorPath,
                                    bool skipDone,
                                    const std::optional<std::string>& frames,
                                    const std::optional<std::string>& name,
                                    unsigned jobs,
                                    const std::string& duplicates,
                                    const std::string& format,
                                    std::optional<int> quality,
                                    const std::optional<std::string>& background,
                                    const std::string& compression) {
  std::vector<std::string> paths;
  for (const py::handle path : gifPaths)
    paths.push_back(pathBytes(path));
  const std::string outDir = pathBytes(outPath);
  BatchOptions options;
  options.framePlan =
      framePlanOf(frames, name, {duplicates, format, quality, background, {}, compression});
  if (const Result made = makeOutputFolder(outDir); !made)
    raiseFor(outDir, made);
  if (!mirrorPath.is_none())
    options.mirrorBase = pathBytes(mirrorPath);
  options.skipDone = skipDone;
  BatchPlan plan = planBatch(paths, outDir, std::move(options));
  // Taken out before the plan is moved into the run. These entries come first in the result,
  // followed by those of the run as they are recorded.
  std::vector<ManifestEntry> entries = std::move(plan.settled);
  // The summary is not used: unlike in splitOne, a GIF that fails raises nothing here, and the
  // caller reads the entries instead.
  runPlanned(std::move(plan), jobs, &entries);
  std::vector<std::string> lines;
  for (const ManifestEntry& entry : entries)
    lines.push_back(entry.jsonLine());
  return lines;
}

// gif[start:stop:step] as Python slices lists: the frames it selects, as one array.
std::vector<py::ssize_t> slicedIndices(const py::slice& slice, std::size_t count) {
  // compute clips the bounds to count and fills in the missing ones, so each index made below lies
  // in range. With count 10, [::-3] gives start 9, step -3 and length 4, hence 9, 6, 3, 0. A step
  // of 0 raises ValueError.
  py::ssize_t start = 0, stop = 0, step = 0, length = 0;
  if (!slice.compute(py::ssize_t(count), &start, &stop, &step, &length))
    throw py::error_already_set();
  std::vector<py::ssize_t> wanted;
  for (py::ssize_t i = 0; i < length; ++i)
    wanted.push_back(start + i * step);
  return wanted;
}

// Whether the frames `slice` picks from a shorter file are the first of those it picks from a
// longer one: no bound counts from the end, and it steps forward.
bool slicesFromTheStart(const py::slice& slice) {
  // A missing bound is fine. So [2:8] and [::3] qualify, while [:-1] and [::-1] do not, since the
  // frames they pick shift with the count.
  const auto fromStart = [](const py::object& bound) {
    return bound.is_none() || bound.cast<py::ssize_t>() >= 0;
  };
  const py::object step = slice.attr("step");
  return fromStart(slice.attr("start")) && fromStart(slice.attr("stop")) &&
         (step.is_none() || step.cast<py::ssize_t>() > 0);
}

// gif[start:stop:step] as Python slices lists: the frames it selects, as one array. Before the
// count is final, a slice from the start walks the frames the file describes, and keeps those
// before the first that does not decode.
py::array_t<std::uint8_t> sliced(Animation& animation, const py::slice& slice) {
  if (animation.closed())
    raiseClosed();
  if (animation.settled() || !slicesFromTheStart(slice))
    return frames(animation, slicedIndices(slice, settled(animation).frameCount()));
  const std::vector<py::ssize_t> wanted = slicedIndices(slice, animation.describedFrames());
  const std::vector<std::size_t> indices(wanted.begin(), wanted.end());
  py::array_t<std::uint8_t> out({py::ssize_t(indices.size()), py::ssize_t(animation.height()),
                                 py::ssize_t(animation.width()), py::ssize_t(4)});
  Animation::Copied copied = Animation::Copied::Closed;
  {
    py::gil_scoped_release unlocked;
    copied = animation.copyFrames(indices, out.mutable_data());
  }
  if (copied == Animation::Copied::Closed)
    raiseClosed();
  if (const Result state = animation.sourceState(); !state)
    raise(state);
  if (copied == Animation::Copied::Done)
    return out;
  // The file ended early and the count is final, so the same slice over it tells how many leading
  // frames hold pixels. If 10 frames are described and frame 5 is damaged, [::3] asks for 0, 3, 6,
  // 9; only 0 and 3 lie below 5, so two frames are kept.
  const std::size_t kept = slicedIndices(slice, animation.frameCount()).size();
  py::array_t<std::uint8_t> shorter({py::ssize_t(kept), py::ssize_t(animation.height()),
                                     py::ssize_t(animation.width()), py::ssize_t(4)});
  std::memcpy(shorter.mutable_data(), out.data(), kept * animation.frameBytes());
  return shorter;
}

// Works on a closed animation too, since close() settles the facts before it lets go of the file.
// On an open one that is not settled, printing it takes as long as checking the remaining frames.
std::string describe(Animation& animation) {
  settled(animation);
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

// repr() cut to a line's part, for errors about a caller's value.
std::string shortRepr(const py::handle& value) {
  std::string text = py::repr(value).cast<std::string>();
  return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// Walks the frames in order, which is the cheap way through a GIF.
struct FrameIterator {
  // Shared ownership keeps the animation alive while a loop runs, even if the caller holds no
  // other reference.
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
        // Asked before closed(), so an iterator that has reached the end keeps stopping after
        // close(), while one still inside the frames raises ValueError.
        if (!self.animation->mayHold(self.next))
          throw py::stop_iteration();
        if (self.animation->closed())
          raiseClosed();
        auto out = frameIfHeld(*self.animation, self.next);
        if (!out)
          throw py::stop_iteration();
        // Moves on only after success: if the copy raises, the next call tries the same frame
        // again.
        ++self.next;
        return std::move(*out);
      });

  // The shared_ptr holder lets iterators and with blocks share one animation, and dynamic_attr
  // allows _source and _frame_records to be set on it. pybind11 tries the __getitem__ overloads in
  // the order they are registered, so the one that takes any object must stay last or it would
  // catch slices and lists.
  py::class_<Animation, std::shared_ptr<Animation>>(
      module, "Animation", py::dynamic_attr(),
      "An opened GIF, PNG, WebP or AVIF, animated or still (from tindrel.open): its size,\n"
      "delays and loop count, and its frames composed as browsers show them, as uint8 arrays\n"
      "(height, width, 4) of straight RGBA. gif[i] is one frame (negative i counts from the\n"
      "end), gif[a:b:c] the frames of the slice and gif[[i, j, ...]] those of the list (as\n"
      "frames()) as one array (k, height, width, 4); iterating walks every frame in order.\n"
      "close() or a with block lets go of the file; frames read after it raise ValueError.\n"
      "It pickles as its source: one opened from a path opens the path again, one opened from\n"
      "bytes or a file object carries the bytes (so it goes to worker processes).")
      .def_property_readonly("width", &Animation::width, "canvas width in pixels")
      .def_property_readonly("height", &Animation::height, "canvas height in pixels")
      .def_property_readonly(
          "delays_ms", [](Animation& self) { return settled(self).delaysMs(); },
          "each frame's delay in milliseconds, as the file gives it")
      .def_property_readonly(
          "played_delays_ms", [](Animation& self) { return settled(self).playedDelaysMs(); },
          "each frame's delay as browsers play it: 10 ms or less (a GIF's 0 "
          "and 1 hundredths) as 100 ms, others as given; frames.json's "
          "playedDelayMs")
      .def_property_readonly(
          "timestamps", &timestamps,
          "when each frame comes on screen, in seconds from the first, as browsers play them "
          "(the sums of played_delays_ms before it)")
      .def_property_readonly(
          "format", [](Animation& self) { return settled(self).format(); },
          "what the bytes are, as frames.json's source.format: 'gif', "
          "'apng', 'png' (a still PNG), 'webp' or 'avif'")
      .def_property_readonly(
          "size", [](const Animation& self) { return py::make_tuple(self.width(), self.height()); },
          "the canvas (width, height), as Pillow's Image.size")
      .def_property_readonly(
          "frame_count", [](Animation& self) { return settled(self).frameCount(); },
          "the number of frames, len()")
      .def("sheet", &sheet, py::arg("columns") = 0, py::arg("padding") = 0, py::arg("trim") = false,
           "every frame on one sprite sheet: (RGBA array of (height, width, 4), atlas dict),\n"
           "the atlas in the JSON hash form of tindrel-split --sheet (frames '0.png', ... with\n"
           "frame, rotated, trimmed, spriteSourceSize, sourceSize and duration, the played\n"
           "delay in ms; animations; meta). columns 0: near square; padding: transparent pixels\n"
           "between frames; trim: each frame cut to its painted box. Raises ValueError when the\n"
           "sheet would pass 16384 pixels a side")
      .def("info", &frameInfo, py::arg("index"),
           "frame `index`'s record as frames.json lists it (without 'file'): index, delayMs,\n"
           "disposal, left, top, width, height (its rectangle in the file), rgbaXxh128 (the\n"
           "hash of its pixels) and changedPixels (pixels that differ from the frame before).\n"
           "Composes the frame and the one before it")
      .def_property_readonly("frame_info", &allFrameInfo,
                             "every frame's record, as info(i) gives it: composes every frame in "
                             "one walk the first time, then kept")
      .def_property_readonly(
          "loop_count", [](Animation& self) { return settled(self).loopCount(); },
          "0 = loops forever, None = the file does not say (plays once)")
      .def_property_readonly(
          "ends_early",
          [](Animation& self) -> py::object {
            const auto& end = settled(self).endsEarly();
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
      .def("__len__", [](Animation& self) { return settled(self).frameCount(); })
      .def("frame", &frame, py::arg("index"),
           "frame `index` composed on the canvas: uint8 array (height, width, 4), straight RGBA")
      .def("__getitem__", &frame, py::arg("index"))
      .def("__getitem__", &sliced, py::arg("slice"))
      .def("__getitem__", &frames, py::arg("indices"))
      .def("__getitem__",
           [](const Animation&, const py::object& key) -> py::object {
             // Reached when the key fits none of the overloads above, such as a string or a float.
             throw py::type_error("frames are picked by an int, a slice or a list of ints, not " +
                                  shortRepr(key));
           })
      .def("close", &Animation::close, py::call_guard<py::gil_scoped_release>(),
           "lets go of the file (its descriptor) and the decoded frames; frames read later "
           "raise ValueError. Closing twice is harmless")
      .def_property_readonly("closed", &Animation::closed, "True after close()")
      .def("__enter__", [](const std::shared_ptr<Animation>& self) { return self; })
      .def(
          "__exit__",
          [](Animation& self, const py::args&) {
            {
              py::gil_scoped_release unlocked;
              self.close();
            }
            // False lets an exception raised inside the with block go on.
            return false;
          },
          "closes the GIF at the end of a with block")
      .def("__repr__", &describe)
      .def("__reduce__",
           [](const py::object& self) {
             // Unpickling opens the source again, so a closed animation would come back open; it
             // is refused instead.
             if (self.cast<const Animation&>().closed())
               raiseClosed();
             return py::make_tuple(py::module_::import("tindrel").attr("open"),
                                   py::make_tuple(self.attr("_source")));
           })
      .def(
          "frames", &frames, py::arg("indices"),
          "the frames at `indices` (any order, repeats allowed): uint8 array (k, height, width, 4)")
      .def("__iter__", [](const std::shared_ptr<Animation>& self) {
        if (self->closed())
          raiseClosed();
        // Each loop starts at 0 with a position of its own, but loops over one animation share its
        // cursor, so interleaving them can cost extra composing.
        return FrameIterator{self, 0};
      });

  module.def(
      "_open",
      [](const py::object& source, const py::object& kept) {
        auto animation = py::cast(openAnimation(source));
        animation.attr("_source") = kept;  // what it pickles as
        return animation;
      },
      py::arg("source"), py::arg("kept"));
  module.def(
      "_format_of_first_bytes",
      [](const py::bytes& bytes) {
        const std::string_view view = bytes;
        return std::string(tindrel::formatOfFirstBytes(
            reinterpret_cast<const std::uint8_t*>(view.data()), view.size()));
      },
      py::arg("bytes"));
  module.attr("_MAX_SOURCE_BYTES") = tindrel::maxSourceBytes();
  // A manifest's reason for a GIF cut short, from its record's sourceEndsAt.
  module.def("_early_end_text", [](std::uint64_t byte, std::size_t frame, bool frameCut) {
    // The second value counts the cut frame in: an end inside frame 4 gives 5, an end between
    // frames at 4 gives 4.
    return tindrel::earlyEndText(tindrel::EarlyEnd{byte, frame, frameCut, {}},
                                 frameCut ? frame + 1 : frame);
  });
  // A wrong --compression as the driver of many tasks should hear it: before any is sent.
  module.def("_check_compression", [](const std::string& text) {
    tindrel::Compression parsed = tindrel::Compression::Default;
    if (const tindrel::Result result = tindrel::parseCompression(text, &parsed); !result)
      throw py::value_error("compression: " + result.reason());
  });
  // The py::arg names are matched to splitOne's parameters by position, so a new parameter has to
  // go to the same place in both. The first four have no default: frames and name must be passed,
  // if only as None.
  module.def(
      "_split", &splitOne, py::arg("path"), py::arg("out_dir"), py::arg("frames"), py::arg("name"),
      py::arg("jobs") = 0, py::arg("duplicates") = "keep", py::arg("format") = "png",
      py::arg("quality") = py::none(), py::arg("background") = py::none(), py::arg("sheet") = false,
      py::arg("sheet_only") = false, py::arg("sheet_columns") = 0, py::arg("sheet_padding") = 0,
      py::arg("sheet_max") = tindrel::SheetOptions::kDefaultMaxSide, py::arg("sheet_trim") = false,
      py::arg("compression") = "default");
  module.def("_split_batch", &splitBatch, py::arg("paths"), py::arg("out_dir"),
             py::arg("mirror") = py::none(), py::arg("skip_done") = true,
             py::arg("frames") = py::none(), py::arg("name") = py::none(), py::arg("jobs") = 0,
             py::arg("duplicates") = "keep", py::arg("format") = "png",
             py::arg("quality") = py::none(), py::arg("background") = py::none(),
             py::arg("compression") = "default");
}
