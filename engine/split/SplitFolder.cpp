#include "engine/split/SplitFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/io/FileBytes.h"
#include "engine/io/SystemCalls.h"
#include "engine/record/RecordPieces.h"
#include "engine/record/RecordReading.h"
#include "engine/record/RecordWriting.h"
#include "tindrel/OutputNamer.h"
#include "tindrel/SpriteSheet.h"

namespace tindrel {

SplitFolder::TestSeam SplitFolder::testSeam;

namespace {

// Far more copies of one name than anybody keeps; stops a loop over a folder full of them.
constexpr int kMaxCopies = 10000;
constexpr int kFolderOpen = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr const char* kBesidePrefix = ".tindrel-new-";

enum class Claim { Held, Taken };

std::string systemReason(int error) {
  return std::generic_category().message(error);
}

Result folderFailure(const std::string& why) {
  return Result::failure(ErrorKind::WriteFailed, "folder not writable (" + why + ")");
}

// A kill at this point, for the tests of what each state leaves.
void seamPoint() {
  static int reached = 0;
  if (SplitFolder::testSeam.exitAfterStep != 0 && ++reached == SplitFolder::testSeam.exitAfterStep)
    ::_exit(SplitFolder::kSeamExit);
}

// What the marker says while its split runs: "<bytes> <sha256>\n", then, while a re-split is
// written beside, "beside <name> <device> <inode> <inode>\n": the hidden folder and the two
// folders (new and old) that may stand at its name, so that the next run can take away what a
// kill left there, and nothing else.
std::string identityOf(const FramesRecord& source) {
  return std::to_string(source.sourceBytes) + ' ' + source.sourceSha256 + '\n';
}

std::string readMarker(int fd) {
  char text[256];
  const ssize_t size = ::pread(fd, text, sizeof text, 0);
  return size > 0 ? std::string(text, std::size_t(size)) : std::string();
}

std::string firstLine(const std::string& marker) {
  const std::size_t end = marker.find('\n');
  return end == std::string::npos ? marker : marker.substr(0, end + 1);
}

bool writeMarker(int fd, const std::string& text) {
  return ::ftruncate(fd, 0) == 0 &&
         ::pwrite(fd, text.data(), text.size(), 0) == ssize_t(text.size());
}

bool writeAllAt(int fd, const char* data, std::size_t size, off_t at) {
  const std::size_t written = moveAll(size, [&](std::size_t done) {
    return ::pwrite(fd, data + done, size - done, at + off_t(done));
  });
  if (written == size)
    return true;
  if (errno == 0)
    errno = EIO;
  return false;
}

// A marker that holds a record (starts as JSON does): a split killed between the last write of
// its record into its marker and the rename to frames.json (SplitFolder::recordInMarker).
bool holdsRecord(const std::string& marker) {
  return !marker.empty() && marker.front() == '{';
}

struct BesideNote {
  std::string name;
  unsigned long long device = 0;
  unsigned long long inodes[2] = {0, 0};
};

std::string besideLine(const std::string& name, const struct stat& beside, const struct stat& old) {
  return "beside " + name + ' ' + std::to_string(beside.st_dev) + ' ' +
         std::to_string(beside.st_ino) + ' ' + std::to_string(old.st_ino) + '\n';
}

std::optional<BesideNote> besideOf(const std::string& marker) {
  const std::string rest = marker.substr(firstLine(marker).size());
  char name[64];
  BesideNote note;
  if (std::sscanf(rest.c_str(), "beside %63s %llu %llu %llu", name, &note.device, &note.inodes[0],
                  &note.inodes[1]) != 4)
    return std::nullopt;
  note.name = name;
  if (note.name.size() != std::char_traits<char>::length(kBesidePrefix) + 16 ||
      note.name.compare(0, note.name.size() - 16, kBesidePrefix) != 0)
    return std::nullopt;
  return note;
}

bool isTemporaryName(const std::string& name) {
  // Named so by writeFileAtomically.
  return name.size() > 13 && name.compare(0, 9, ".tindrel-") == 0 &&
         name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// A frame file ("12.png" under the default names) at or past `frameCount`.
bool isFramePast(const std::string& name,
                 const FrameNameTemplate& frameNames,
                 std::size_t frameCount) {
  const std::optional<std::size_t> index = frameNames.indexOf(name);
  return index && *index >= frameCount;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

std::vector<std::string> namesIn(int folder) {
  std::vector<std::string> names;
  const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (copy < 0)
    return names;
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(copy));
  if (!dir) {
    ::close(copy);
    return names;
  }
  ::rewinddir(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  return names;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The opened folder is still the one named `name` in `destination`.
bool isFolderAt(int folder, int destination, const std::string& name) {
  struct stat opened, named;
  return ::fstat(folder, &opened) == 0 &&
         ::fstatat(destination, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         sameFile(opened, named);
}

// Removes the folder `name` in `destination` when it is still the opened `folder` and empty.
void removeFolder(int destination, const std::string& name, int folder) {
  if (isFolderAt(folder, destination, name))
    ::unlinkat(destination, name.c_str(), AT_REMOVEDIR);
}

enum class Accepted { No, InPlace, Beside };

// With the lock held: is the folder ours to write this source into, and if so, clear it. It is
// when it holds a complete split of the source, or frames of a killed split of it (the marker
// it left names the source), or nothing but leftovers. A complete split stays as it is: the new
// one is written beside it (Beside) and takes its place only when it is complete.
Accepted acceptAndClear(int folder,
                        const FramesRecord& source,
                        std::size_t frameCount,
                        const FrameNameTemplate& frameNames,
                        const std::string& leftMarker) {
  const std::vector<std::string> names = namesIn(folder);
  const std::optional<FramesRecord> record = readFramesRecordIn(folder, recordBytesFor(frameCount));
  const bool complete = record && record->sameSourceAs(source);
  if (!complete && firstLine(leftMarker) != identityOf(source)) {
    for (const std::string& name : names)
      if (name != SplitFolder::kMarkerName && !isTemporaryName(name))
        return Accepted::No;  // not empty: another GIF's frames, or frames nobody vouches for
  }
  for (const std::string& name : names) {
    // A killed split's sheet pages go too: the new split writes the pages it needs.
    if (isTemporaryName(name) ||
        (!complete && (isFramePast(name, frameNames, frameCount) ||
                       name == FramesRecord::kFileName || isSheetFileName(name))))
      ::unlinkat(folder, name.c_str(), 0);
  }
  return complete ? Accepted::Beside : Accepted::InPlace;
}

// Takes a folder of ours away (a re-split left beside, or the old split swapped out): what a
// split writes goes (frames under `frameNames` or the folder's record, the record, the marker,
// temporary files, and the sheet's pages when the record says a sheet was written or there is no
// record yet: a re-split stopped before it); anything else the user put there moves to `keepIn` (an
// opened folder, or -1) when that name is free there. The caller removes the folder, empty now.
void retire(int folder, const FrameNameTemplate& frameNames, int keepIn, std::size_t frameCount) {
  const std::optional<FramesRecord> record = readFramesRecordIn(folder, recordBytesFor(frameCount));
  std::set<std::string> listed;
  for (std::size_t i = 0; record && i < record->frames.size(); ++i)
    listed.insert(record->frames[i].file);
  const bool sheetIsOurs = !record || record->sheet;
  for (const std::string& name : namesIn(folder)) {
    const bool ours = isTemporaryName(name) || name == FramesRecord::kFileName ||
                      name == SplitFolder::kMarkerName || frameNames.indexOf(name).has_value() ||
                      listed.count(name) != 0 || (sheetIsOurs && isSheetFileName(name));
    struct stat there;
    if (ours)
      ::unlinkat(folder, name.c_str(), 0);
    else if (keepIn >= 0 && ::fstatat(keepIn, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 &&
             errno == ENOENT)
      ::renameat(folder, name.c_str(), keepIn, name.c_str());
  }
}

// What a killed re-split left beside the folder, as its marker names it: taken away when the
// folder at that name is one of the two it names (never another's renamed into its place).
void retireLeftBeside(int destination,
                      const std::string& leftMarker,
                      const FrameNameTemplate& names,
                      int keepIn,
                      std::size_t frameCount) {
  const std::optional<BesideNote> note = besideOf(leftMarker);
  if (!note)
    return;
  const FileDescriptor left(::openat(destination, note->name.c_str(), kFolderOpen));
  struct stat status;
  if (!left.valid() || ::fstat(left.get(), &status) != 0 || status.st_dev != note->device ||
      (status.st_ino != note->inodes[0] && status.st_ino != note->inodes[1]))
    return;
  retire(left.get(), names, keepIn, frameCount);
  removeFolder(destination, note->name, left.get());
}

// The marker we locked is still the one at its name (a holder removes it when it lets go).
bool stillLinked(int fd, int folder) {
  struct stat opened, linked;
  return ::fstat(fd, &opened) == 0 &&
         ::fstatat(folder, SplitFolder::kMarkerName, &linked, AT_SYMLINK_NOFOLLOW) == 0 &&
         sameFile(opened, linked);
}

// Takes the marker's lock: waits while a split of the same source holds it (asking
// `stopWaiting` every few milliseconds: a stop ends the wait with *stopped set), gives up
// (invalid descriptor) when another source's split does, or when the marker cannot be opened
// (then *openError says why).
FileDescriptor lockMarker(int folder,
                          const FramesRecord& source,
                          const std::function<bool()>& stopWaiting,
                          int* openError,
                          bool* stopped) {
  const std::string identity = identityOf(source);
  for (;;) {
    FileDescriptor marker(::openat(folder, SplitFolder::kMarkerName,
                                   O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!marker.valid()) {
      *openError = errno;
      return marker;
    }
    if (::flock(marker.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK)
        return FileDescriptor();
      const std::string holder = readMarker(marker.get());
      if (holder.empty() || holder.back() != '\n' || holdsRecord(holder)) {
        // The holder has not said which source yet, or its marker is being renamed to its
        // record: either is done within moments.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      if (firstLine(holder) != identity)
        return FileDescriptor();
      // Not a blocking flock: a stop signal's handler restarts that, so it would wait for ever.
      while (::flock(marker.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
          return FileDescriptor();
        if (stopWaiting && stopWaiting()) {
          *stopped = true;
          return FileDescriptor();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    if (stillLinked(marker.get(), folder))
      return marker;
  }
}

// A folder tryClaim holds: opened, its marker locked, and whether the frames go beside it.
struct HeldFolder {
  FileDescriptor folder;
  FileDescriptor marker;
  bool beside = false;
};

// What trying one name gave: a failure; the folder held; or neither, when the name is another's
// (then the next one is tried).
struct ClaimAttempt {
  ClaimAttempt(Result outcome) : result(std::move(outcome)) {}  // nothing held
  explicit ClaimAttempt(HeldFolder folder) : held(std::move(folder)) {}

  Result result;
  std::optional<HeldFolder> held;
};

ClaimAttempt tryClaim(int destination,
                      const std::string& name,
                      const FramesRecord& source,
                      std::size_t frameCount,
                      const FrameNameTemplate& names,
                      const std::function<bool()>& stopWaiting) {
  if (::mkdirat(destination, name.c_str(), 0777) != 0 && errno != EEXIST)
    return folderFailure(systemReason(errno));
  // The marker is named relative to the folder, so that it is never a longer path than a frame's.
  FileDescriptor folder;
  FileDescriptor marker;
  int openError = 0;
  for (;;) {
    // A link in the folder's place leads somewhere else: not ours to write into.
    folder = FileDescriptor(::openat(destination, name.c_str(), kFolderOpen));
    if (!folder.valid())
      return errno == ENOTDIR || errno == ELOOP ? Result::success()
                                                : folderFailure(systemReason(errno));
    bool stopped = false;
    marker = lockMarker(folder.get(), source, stopWaiting, &openError, &stopped);
    if (stopped)
      return Result::failure(ErrorKind::Cancelled,
                             "stopped while another process split the same file");
    if (isFolderAt(folder.get(), destination, name))
      break;
    // While we waited, a re-split swapped a new folder in: the old one, ours now, is going.
    if (marker.valid() && readMarker(marker.get()).empty())
      ::unlinkat(folder.get(), SplitFolder::kMarkerName, 0);
  }
  // A file in the way of the folder, or things in the way of the marker, are someone else's.
  if (!marker.valid() && openError != 0 && openError != ENOTDIR && openError != EISDIR &&
      openError != ELOOP)
    return folderFailure(systemReason(openError));
  if (!marker.valid())
    return Result::success();
  const std::string leftMarker = readMarker(marker.get());
  if (holdsRecord(leftMarker)) {
    // The rename the killed split was making is made now, when the marker is a whole record;
    // then the folder is claimed as any with a record is.
    std::string text;
    if (!readWholeFileIn(folder.get(), SplitFolder::kMarkerName, recordBytesFor(frameCount), &text)
             .ok() ||
        !parseFramesRecord(text) ||
        ::renameat(folder.get(), SplitFolder::kMarkerName, folder.get(), FramesRecord::kFileName) !=
            0)
      return Result::success();  // not a record of ours: the folder is another's
    return tryClaim(destination, name, source, frameCount, names, stopWaiting);
  }
  const Accepted accepted = acceptAndClear(folder.get(), source, frameCount, names, leftMarker);
  if (accepted == Accepted::No) {
    if (leftMarker.empty())  // ours, made just now: leave the folder as it was
      ::unlinkat(folder.get(), SplitFolder::kMarkerName, 0);
    return Result::success();
  }
  // A re-split killed before its folder took this one's place, or just after: what it left
  // beside goes.
  retireLeftBeside(destination, leftMarker, names, folder.get(), frameCount);
  // Its source, so that a second process splitting the same GIF knows to wait.
  if (!writeMarker(marker.get(), identityOf(source)))
    return folderFailure(systemReason(errno));
  return ClaimAttempt(
      HeldFolder{std::move(folder), std::move(marker), accepted == Accepted::Beside});
}

std::string randomBesideName() {
  thread_local std::mt19937_64 engine(
      std::random_device{}() ^
      std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  char name[40];
  std::snprintf(name, sizeof name, "%s%016llx", kBesidePrefix,
                static_cast<unsigned long long>(engine()));
  return name;
}

}  // namespace

SplitFolder::SplitFolder(FileDescriptor destination,
                         std::string name,
                         std::string path,
                         FileDescriptor folder,
                         FileDescriptor marker,
                         FrameNameTemplate names)
    : destination_(std::move(destination)),
      name_(std::move(name)),
      path_(std::move(path)),
      writePath_(path_),
      folder_(std::move(folder)),
      marker_(std::move(marker)),
      names_(std::move(names)) {}

SplitFolder::~SplitFolder() {
  if (!marker_.valid() || swapped_)
    return;
  if (beside_.valid()) {
    // Stopped beside a complete split: that one stays as it was, this one goes.
    retire(beside_.get(), names_, -1, frameCount_);
    removeFolder(destination_.get(), besideName_, beside_.get());
    ::unlinkat(folder_.get(), kMarkerName, 0);
    return;
  }
  // Complete: the marker goes. Stopped before its first file: so does the folder, which holds
  // nothing but the marker then.
  if (complete_ || namesIn(folder_.get()) == std::vector<std::string>{kMarkerName}) {
    if (!markerIsRecord_)
      ::unlinkat(folder_.get(), kMarkerName, 0);
    if (!complete_)
      removeFolder(destination_.get(), name_, folder_.get());
  }
}

void SplitFolder::endAt(std::size_t frameCount) {
  frameCount_ = frameCount;
  for (const std::string& name : namesIn(writeFolder()))
    if (isFramePast(name, names_, frameCount))
      ::unlinkat(writeFolder(), name.c_str(), 0);
}

// A hidden folder of a new, unguessable name, made here and now (mkdtemp-style): nobody can
// have put a link or a folder of theirs there beforehand.
Result SplitFolder::makeBeside(const std::string& identity, std::size_t frameCount) {
  frameCount_ = frameCount;
  std::string name;
  for (int attempt = 0;; ++attempt) {
    name = randomBesideName();
    if (::mkdirat(destination_.get(), name.c_str(), 0777) == 0)
      break;
    if (errno != EEXIST || attempt == 100)
      return folderFailure(systemReason(errno));
  }
  beside_ = FileDescriptor(::openat(destination_.get(), name.c_str(), kFolderOpen));
  struct stat beside, old;
  // Another's folder renamed into its place in the moment between holds files: not written
  // into. (Not told by its owner: a network file system may map ours to another.)
  if (!beside_.valid() || ::fstat(beside_.get(), &beside) != 0 || !namesIn(beside_.get()).empty() ||
      ::fstat(folder_.get(), &old) != 0) {
    const int error = errno != 0 ? errno : EEXIST;
    beside_ = FileDescriptor();
    return folderFailure(systemReason(error));
  }
  besideName_ = name;
  writePath_ = path_.substr(0, path_.size() - name_.size()) + name;
  // The same marker goes into the new folder, locked, so that it names the source and what is
  // left beside once that folder has taken the old one's place.
  const std::string text = identity + besideLine(name, beside, old);
  besideMarker_ = FileDescriptor(::openat(
      beside_.get(), kMarkerName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!besideMarker_.valid() || ::flock(besideMarker_.get(), LOCK_EX | LOCK_NB) != 0 ||
      !writeMarker(besideMarker_.get(), text) || !writeMarker(marker_.get(), text))
    return folderFailure(systemReason(errno));
  return Result::success();
}

Result SplitFolder::claim(const std::string& destination,
                          const std::string& gifFileName,
                          const FramesRecord& source,
                          std::size_t frameCount,
                          const FrameNameTemplate& names,
                          std::optional<SplitFolder>& out,
                          int firstCopy,
                          const std::function<bool()>& stopWaiting) {
  out.reset();
  // The destination is the user's choice, links and all; what is made in it is opened from here.
  FileDescriptor opened(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.valid())
    return folderFailure(systemReason(errno));
  const std::string base = "Split-" + gifFileName;
  for (int copy = firstCopy; copy <= kMaxCopies; ++copy) {
    const std::string name = copy == 1 ? base : base + " (" + std::to_string(copy) + ")";
    ClaimAttempt tried = tryClaim(opened.get(), name, source, frameCount, names, stopWaiting);
    if (!tried.result)
      return tried.result;
    if (!tried.held)
      continue;
    HeldFolder& held = *tried.held;
    const bool beside = held.beside;
    out.emplace(SplitFolder(std::move(opened), name, OutputNamer::join(destination, name),
                            std::move(held.folder), std::move(held.marker), names));
    out->frameCount_ = frameCount;
    if (beside) {
      if (const Result made = out->makeBeside(identityOf(source), frameCount); !made) {
        out.reset();
        return made;
      }
    }
    return Result::success();
  }
  return folderFailure("no free name");
}

// The marker becomes the record, so that no file is made for the record nor removed for the
// marker (on an ext4 without a journal, each file removed slows every file made after it in
// that part of the disk for a minute or more: bench/README.md, "A batch of small GIFs"). The
// record's bytes past the marker's length go first and its first bytes last, in one write, so
// that until then the marker still names the source; then it is renamed frames.json. A kill
// between those two leaves a marker holding the whole record, which the next claim renames.
Result SplitFolder::recordInMarker(const FramesRecord& head, const FramesRecordList& frames) {
  const std::string marker = readMarker(marker_.get());
  const auto restored = [&](Result failure) {
    // The marker's first line is whole at every moment of this, as it was throughout.
    if (writeAllAt(marker_.get(), marker.data(), marker.size(), 0))
      (void)::ftruncate(marker_.get(), off_t(marker.size()));
    return failure;
  };
  RecordPieces pieces(head, frames);
  std::string first;  // the record's first marker.size() bytes
  std::string piece;
  off_t at = 0;
  for (bool more = true; more;) {
    piece.clear();
    more = pieces.next(piece);
    const std::size_t kept = std::min(piece.size(), marker.size() - first.size());
    first.append(piece, 0, kept);
    if (!writeAllAt(marker_.get(), piece.data() + kept, piece.size() - kept, at + off_t(kept)))
      return restored(writeFailure(errno));
    at += off_t(piece.size());
  }
  if (marker.empty() || first.size() < marker.size())  // never so: a record is longer
    return restored(writeFramesRecordIn(folder_.get(), head, frames));
  if (frames.whole) {
    if (Result whole = frames.whole(); !whole)
      return restored(std::move(whole));
  }
  seamPoint();
  if (!writeAllAt(marker_.get(), first.data(), first.size(), 0))
    return restored(writeFailure(errno));
  seamPoint();
  if (::renameat(folder_.get(), kMarkerName, folder_.get(), FramesRecord::kFileName) != 0)
    return restored(writeFailure(errno));
  markerIsRecord_ = true;
  return Result::success();
}

Result SplitFolder::complete(const FramesRecord& head, const FramesRecordList& frames) {
  if (!beside_.valid()) {
    const Result written = recordInMarker(head, frames);
    complete_ = written.ok();
    return written;
  }
  const Result written = writeFramesRecordIn(writeFolder(), head, frames);
  complete_ = written.ok();
  if (!complete_ || !beside_.valid())
    return written;
  // The new split is whole: it takes the old one's place, and the old one goes (the user's own
  // files in it move over).
  const Result swapped = swapIn();
  if (!swapped)
    complete_ = false;
  return swapped;
}

// In one step where the file system can: every state a kill leaves has the old or the new split
// complete at the folder's name, and its marker names what is left beside.
Result SplitFolder::swapIn() {
  seamPoint();
  // Renamed, or a link put in its place, while the split ran: neither is swapped in.
  if (!isFolderAt(beside_.get(), destination_.get(), besideName_) ||
      !isFolderAt(folder_.get(), destination_.get(), name_))
    return folderFailure("it was moved while the split ran");
  if (!testSeam.refuseExchange &&
      ::renameat2(destination_.get(), besideName_.c_str(), destination_.get(), name_.c_str(),
                  RENAME_EXCHANGE) == 0) {
    swapped_ = true;
    seamPoint();
    retire(folder_.get(), names_, beside_.get(), frameCount_);
    seamPoint();
    removeFolder(destination_.get(), besideName_, folder_.get());
    seamPoint();
    ::unlinkat(beside_.get(), kMarkerName, 0);
    return Result::success();
  }
  if (!testSeam.refuseExchange && errno != EINVAL && errno != ENOSYS)
    return folderFailure(systemReason(errno));
  return moveIn();
}

// Where folders cannot be swapped in one step (some FUSE, network and older file systems): the
// files move over one by one. The old record goes first, so that until the new one is in, the
// folder is an interrupted split of the same source, which its marker names: the next run redoes
// it in place and takes away what is left beside. Never a moment without the folder.
Result SplitFolder::moveIn() {
  const std::optional<FramesRecord> old =
      readFramesRecordIn(folder_.get(), recordBytesFor(frameCount_));
  std::set<std::string> written;
  for (const std::string& name : namesIn(beside_.get()))
    if (name != kMarkerName && name != FramesRecord::kFileName)
      written.insert(name);
  if (::unlinkat(folder_.get(), FramesRecord::kFileName, 0) != 0 && errno != ENOENT)
    return folderFailure(systemReason(errno));
  seamPoint();
  std::set<std::string> oldFrames;
  for (std::size_t i = 0; old && i < old->frames.size(); ++i)
    oldFrames.insert(old->frames[i].file);
  for (const std::string& name : namesIn(folder_.get()))
    if ((oldFrames.count(name) != 0 || names_.indexOf(name) ||
         (old && old->sheet && isSheetFileName(name))) &&
        written.count(name) == 0)
      ::unlinkat(folder_.get(), name.c_str(), 0);
  seamPoint();
  for (const std::string& name : written)
    if (::renameat(beside_.get(), name.c_str(), folder_.get(), name.c_str()) != 0)
      return folderFailure(systemReason(errno));
  seamPoint();
  if (::renameat(beside_.get(), FramesRecord::kFileName, folder_.get(), FramesRecord::kFileName) !=
      0)
    return folderFailure(systemReason(errno));
  seamPoint();
  ::unlinkat(beside_.get(), kMarkerName, 0);
  removeFolder(destination_.get(), besideName_, beside_.get());
  seamPoint();
  // Complete in place now: letting go removes the marker.
  beside_ = FileDescriptor();
  besideMarker_ = FileDescriptor();
  writePath_ = path_;
  return Result::success();
}

}  // namespace tindrel
