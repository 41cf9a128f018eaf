#include "engine/split/SplitFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tindrel/OutputNamer.h"

namespace tindrel {
namespace {

// Far more copies of one name than anybody keeps; stops a loop over a folder full of them.
constexpr int kMaxCopies = 10000;

enum class Claim { Held, Taken };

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

// With the lock held: is the folder ours to write this source into, and if so, clear it. It is
// when it holds a complete split of the source, or frames of a killed split of it (the marker
// it left names the source), or nothing but leftovers.
bool acceptAndClear(const std::string& folder,
                    const FramesRecord& source,
                    std::size_t frameCount,
                    const FrameNameTemplate& frameNames,
                    const std::string& leftMarker) {
  const std::vector<std::string> names = namesIn(folder);
  const std::optional<FramesRecord> record = readFramesRecord(folder);
  const bool sameSource =
      (record && record->sameSourceAs(source)) || leftMarker == identityOf(source);
  if (!sameSource) {
    for (const std::string& name : names)
      if (name != SplitFolder::kMarkerName && !isTemporaryName(name))
        return false;  // not empty: another GIF's frames, or frames nobody vouches for
  }
  for (const std::string& name : names) {
    if (isTemporaryName(name) || isFramePast(name, frameNames, frameCount) ||
        name == FramesRecord::kFileName)
      ::unlink(OutputNamer::join(folder, name).c_str());
  }
  return true;
}

// The marker we locked is still the one at its name (a holder removes it when it lets go).
bool stillLinked(int fd, const std::string& markerPath) {
  struct stat opened, linked;
  return ::fstat(fd, &opened) == 0 && ::lstat(markerPath.c_str(), &linked) == 0 &&
         opened.st_dev == linked.st_dev && opened.st_ino == linked.st_ino;
}

// Takes the marker's lock: waits while a split of the same source holds it, gives up (invalid
// descriptor) when another source's split does, or when the marker cannot be opened (then
// *openError says why).
FileDescriptor lockMarker(const std::string& markerPath,
                          const FramesRecord& source,
                          int* openError) {
  const std::string identity = identityOf(source);
  for (;;) {
    FileDescriptor marker(
        ::open(markerPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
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
    if (stillLinked(marker.get(), markerPath))
      return marker;
  }
}

Result tryClaim(const std::string& folder,
                const FramesRecord& source,
                std::size_t frameCount,
                const FrameNameTemplate& names,
                FileDescriptor* held,
                Claim* claim) {
  *claim = Claim::Taken;
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
    return folderFailure(systemReason(errno));
  const std::string markerPath = OutputNamer::join(folder, SplitFolder::kMarkerName);
  int openError = 0;
  FileDescriptor marker = lockMarker(markerPath, source, &openError);
  // A file in the way of the folder, or things in the way of the marker, are someone else's.
  if (!marker.valid() && openError != 0 && openError != ENOTDIR && openError != EISDIR &&
      openError != ELOOP)
    return folderFailure(systemReason(openError));
  if (!marker.valid())
    return Result::success();
  const std::string identity = identityOf(source);
  const std::string leftMarker = readMarker(marker.get());
  if (!acceptAndClear(folder, source, frameCount, names, leftMarker)) {
    if (leftMarker.empty())  // ours, made just now: leave the folder as it was
      ::unlink(markerPath.c_str());
    return Result::success();
  }
  // Its source, so that a second process splitting the same GIF knows to wait.
  if (::ftruncate(marker.get(), 0) != 0 ||
      ::pwrite(marker.get(), identity.data(), identity.size(), 0) != ssize_t(identity.size()))
    return folderFailure(systemReason(errno));
  *held = std::move(marker);
  *claim = Claim::Held;
  return Result::success();
}

}  // namespace

SplitFolder::SplitFolder(std::string path, FileDescriptor marker)
    : path_(std::move(path)), marker_(std::move(marker)) {}

SplitFolder::~SplitFolder() {
  if (marker_.valid() && complete_)
    ::unlink(OutputNamer::join(path_, kMarkerName).c_str());
}

Result SplitFolder::claim(const std::string& destination,
                          const std::string& gifFileName,
                          const FramesRecord& source,
                          std::size_t frameCount,
                          const FrameNameTemplate& names,
                          std::optional<SplitFolder>& out) {
  out.reset();
  const std::string base = OutputNamer::join(destination, "Split-" + gifFileName);
  for (int copy = 1; copy <= kMaxCopies; ++copy) {
    const std::string folder = copy == 1 ? base : base + " (" + std::to_string(copy) + ")";
    FileDescriptor marker;
    Claim claim = Claim::Taken;
    const Result tried = tryClaim(folder, source, frameCount, names, &marker, &claim);
    if (!tried)
      return tried;
    if (claim == Claim::Held) {
      out.emplace(SplitFolder(folder, std::move(marker)));
      return Result::success();
    }
  }
  return folderFailure("no free name");
}

Result SplitFolder::complete(const FramesRecord& head, const FramesRecordList& frames) {
  const Result written = writeFramesRecord(path_, head, frames);
  complete_ = written.ok();
  return written;
}

}  // namespace tindrel
