#include "engine/split/SplitFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <stdio.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/hash/Fnv1a.h"
#include "engine/record/RecordReading.h"
#include "engine/record/RecordWriting.h"
#include "tindrel/OutputNamer.h"
#include "tindrel/SpriteSheet.h"

namespace tindrel {
namespace {

// Far more copies of one name than anybody keeps; stops a loop over a folder full of them.
constexpr int kMaxCopies = 10000;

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

std::string systemReason(int error) {
  return std::generic_category().message(error);
}

Result folderFailure(const std::string& why) {
  return Result::failure(ErrorKind::WriteFailed, "folder not writable (" + why + ")");
}

// What the marker says while its split runs: "<bytes> <sha256>\n".
std::string identityOf(const FramesRecord& source) {
  return std::to_string(source.sourceBytes) + ' ' + source.sourceSha256 + '\n';
}

std::string readMarker(int fd) {
  char text[128];
  const ssize_t size = ::pread(fd, text, sizeof text, 0);
  return size > 0 ? std::string(text, std::size_t(size)) : std::string();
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

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir)
    return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  return names;
}

enum class Accepted { No, InPlace, Beside };

// With the lock held: is the folder ours to write this source into, and if so, clear it. It is
// when it holds a complete split of the source, or frames of a killed split of it (the marker
// it left names the source), or nothing but leftovers. A complete split stays as it is: the new
// one is written beside it (Beside) and takes its place only when it is complete.
Accepted acceptAndClear(const std::string& folder,
                        int folderFd,
                        const FramesRecord& source,
                        std::size_t frameCount,
                        const FrameNameTemplate& frameNames,
                        const std::string& leftMarker) {
  const std::vector<std::string> names = namesIn(folder);
  const std::optional<FramesRecord> record = readFramesRecord(folder);
  const bool complete = record && record->sameSourceAs(source);
  if (!complete && leftMarker != identityOf(source)) {
    for (const std::string& name : names)
      if (name != SplitFolder::kMarkerName && !isTemporaryName(name))
        return Accepted::No;  // not empty: another GIF's frames, or frames nobody vouches for
  }
  for (const std::string& name : names) {
    // A killed split's sheet pages go too: the new split writes the pages it needs.
    if (isTemporaryName(name) ||
        (!complete && (isFramePast(name, frameNames, frameCount) ||
                       name == FramesRecord::kFileName || isSheetFileName(name))))
      ::unlinkat(folderFd, name.c_str(), 0);
  }
  return complete ? Accepted::Beside : Accepted::InPlace;
}

// The hidden folder a re-split of `folder` is written in: short whatever the folder's name (a
// hash of it), so that it is as legal a name as the folder's own.
std::string besidePath(const std::string& folder) {
  const std::filesystem::path path(folder);
  const std::uint64_t hash = fnv1a64(path.filename().string());
  char name[40];
  std::snprintf(name, sizeof name, ".tindrel-new-%016llx", static_cast<unsigned long long>(hash));
  return (path.parent_path() / name).string();
}

// Takes a folder of ours away (a re-split left beside, or the old split swapped out): what a
// split writes goes (frames under `frameNames` or the folder's record, the record, the marker,
// temporary files, and the sheet's pages when the record says a sheet was written or there is no
// record yet: a re-split stopped before it); anything else the user put there moves to `keepIn`
// when that name is free there. The folder itself goes when nothing is left.
void retire(const std::string& folder,
            const FrameNameTemplate& frameNames,
            const std::string& keepIn) {
  const std::optional<FramesRecord> record = readFramesRecord(folder);
  const bool sheetIsOurs = !record || record->sheet;
  for (const std::string& name : namesIn(folder)) {
    bool ours = isTemporaryName(name) || name == FramesRecord::kFileName ||
                name == SplitFolder::kMarkerName || frameNames.indexOf(name).has_value() ||
                (sheetIsOurs && isSheetFileName(name));
    for (std::size_t i = 0; record && !ours && i < record->frames.size(); ++i)
      ours = record->frames[i].file == name;
    const std::string path = OutputNamer::join(folder, name);
    if (ours) {
      ::unlink(path.c_str());
    } else if (!keepIn.empty()) {
      struct stat there;
      if (::lstat(OutputNamer::join(keepIn, name).c_str(), &there) != 0)
        ::rename(path.c_str(), OutputNamer::join(keepIn, name).c_str());
    }
  }
  ::rmdir(folder.c_str());
}

// Swaps two folders in one step where the file system can; else moves `from` aside first, so
// that `to` is never a mixture.
bool swapFolders(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  const std::string aside = from + "-old";
  if (::rename(to.c_str(), aside.c_str()) != 0)
    return false;
  if (::rename(from.c_str(), to.c_str()) != 0) {
    ::rename(aside.c_str(), to.c_str());
    return false;
  }
  return ::rename(aside.c_str(), from.c_str()) == 0;
}

// The marker we locked is still the one at its name (a holder removes it when it lets go).
bool stillLinked(int fd, int folderFd) {
  struct stat opened, linked;
  return ::fstat(fd, &opened) == 0 &&
         ::fstatat(folderFd, SplitFolder::kMarkerName, &linked, AT_SYMLINK_NOFOLLOW) == 0 &&
         opened.st_dev == linked.st_dev && opened.st_ino == linked.st_ino;
}

// The opened folder is still the one at `path`.
bool isFolderAt(int folderFd, const std::string& path) {
  struct stat opened, named;
  return ::fstat(folderFd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Takes the marker's lock: waits while a split of the same source holds it, gives up (invalid
// descriptor) when another source's split does, or when the marker cannot be opened (then
// *openError says why).
FileDescriptor lockMarker(int folderFd, const FramesRecord& source, int* openError) {
  const std::string identity = identityOf(source);
  for (;;) {
    FileDescriptor marker(::openat(folderFd, SplitFolder::kMarkerName,
                                   O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!marker.valid()) {
      *openError = errno;
      return marker;
    }
    if (::flock(marker.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK)
        return FileDescriptor();
      const std::string holder = readMarker(marker.get());
      if (holder.empty() || holder.back() != '\n') {
        // The holder has not said which source yet: it does within moments.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      if (holder != identity)
        return FileDescriptor();
      while (::flock(marker.get(), LOCK_EX) != 0 && errno == EINTR) {
      }
    }
    if (stillLinked(marker.get(), folderFd))
      return marker;
  }
}

ClaimAttempt tryClaim(const std::string& folder,
                      const FramesRecord& source,
                      std::size_t frameCount,
                      const FrameNameTemplate& names) {
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
    return folderFailure(systemReason(errno));
  // A link in the folder's place leads somewhere else: not ours to write into.
  struct stat named;
  if (::lstat(folder.c_str(), &named) == 0 && S_ISLNK(named.st_mode))
    return Result::success();
  // The marker is named relative to the folder, so that it is never a longer path than a frame's.
  FileDescriptor folderFd;
  FileDescriptor marker;
  int openError = 0;
  for (;;) {
    folderFd =
        FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folderFd.valid())
      return errno == ENOTDIR || errno == ELOOP ? Result::success()
                                                : folderFailure(systemReason(errno));
    marker = lockMarker(folderFd.get(), source, &openError);
    if (!marker.valid() || isFolderAt(folderFd.get(), folder))
      break;
    // While we waited, a re-split swapped a new folder in: the old one, ours now, is going.
    if (readMarker(marker.get()).empty())
      ::unlinkat(folderFd.get(), SplitFolder::kMarkerName, 0);
  }
  // A file in the way of the folder, or things in the way of the marker, are someone else's.
  if (!marker.valid() && openError != 0 && openError != ENOTDIR && openError != EISDIR &&
      openError != ELOOP)
    return folderFailure(systemReason(openError));
  if (!marker.valid())
    return Result::success();
  const std::string identity = identityOf(source);
  const std::string leftMarker = readMarker(marker.get());
  const Accepted accepted =
      acceptAndClear(folder, folderFd.get(), source, frameCount, names, leftMarker);
  if (accepted == Accepted::No) {
    if (leftMarker.empty())  // ours, made just now: leave the folder as it was
      ::unlinkat(folderFd.get(), SplitFolder::kMarkerName, 0);
    return Result::success();
  }
  const bool beside = accepted == Accepted::Beside;
  if (beside) {
    // A re-split killed before it was swapped in left its folder: what it wrote goes.
    const std::string staging = besidePath(folder);
    retire(staging, names, folder);
    if (::mkdir(staging.c_str(), 0777) != 0)
      return folderFailure(systemReason(errno));
  }
  // Its source, so that a second process splitting the same GIF knows to wait.
  if (::ftruncate(marker.get(), 0) != 0 ||
      ::pwrite(marker.get(), identity.data(), identity.size(), 0) != ssize_t(identity.size()))
    return folderFailure(systemReason(errno));
  return ClaimAttempt(HeldFolder{std::move(folderFd), std::move(marker), beside});
}

}  // namespace

SplitFolder::SplitFolder(std::string path,
                         FileDescriptor folder,
                         FileDescriptor marker,
                         bool beside,
                         FrameNameTemplate names)
    : path_(std::move(path)),
      writePath_(beside ? besidePath(path_) : path_),
      folder_(std::move(folder)),
      marker_(std::move(marker)),
      names_(std::move(names)) {}

SplitFolder::~SplitFolder() {
  if (!marker_.valid() || swapped_)
    return;
  if (writePath_ != path_) {
    // Stopped beside a complete split: that one stays as it was, this one goes.
    retire(writePath_, names_, "");
    ::unlinkat(folder_.get(), kMarkerName, 0);
    return;
  }
  // Complete: the marker goes. Stopped before its first file: so does the folder, which holds
  // nothing but the marker then.
  if (complete_ || namesIn(path_) == std::vector<std::string>{kMarkerName}) {
    ::unlinkat(folder_.get(), kMarkerName, 0);
    if (!complete_)
      ::rmdir(path_.c_str());
  }
}

Result SplitFolder::claim(const std::string& destination,
                          const std::string& gifFileName,
                          const FramesRecord& source,
                          std::size_t frameCount,
                          const FrameNameTemplate& names,
                          std::optional<SplitFolder>& out,
                          int firstCopy) {
  out.reset();
  const std::string base = OutputNamer::join(destination, "Split-" + gifFileName);
  for (int copy = firstCopy; copy <= kMaxCopies; ++copy) {
    const std::string folder = copy == 1 ? base : base + " (" + std::to_string(copy) + ")";
    ClaimAttempt tried = tryClaim(folder, source, frameCount, names);
    if (!tried.result)
      return tried.result;
    if (tried.held) {
      HeldFolder& held = *tried.held;
      out.emplace(
          SplitFolder(folder, std::move(held.folder), std::move(held.marker), held.beside, names));
      return Result::success();
    }
  }
  return folderFailure("no free name");
}

Result SplitFolder::complete(const FramesRecord& head, const FramesRecordList& frames) {
  const Result written = writeFramesRecord(writePath_, head, frames);
  complete_ = written.ok();
  if (!complete_ || writePath_ == path_)
    return written;
  // The new split is whole: it takes the old one's place in one step, and the old one goes
  // (the user's own files in it move over).
  if (!swapFolders(writePath_, path_)) {
    complete_ = false;
    return folderFailure(systemReason(errno));
  }
  swapped_ = true;
  retire(writePath_, names_, path_);
  return written;
}

}  // namespace tindrel
