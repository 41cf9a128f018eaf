#include "GifList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace tindrel::cli {
namespace {

namespace fs = std::filesystem;

enum class NameKind { Other, Gif, MaybeStill };

// By name only to choose what to look at; what a file is comes from its bytes.
NameKind kindOfName(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (extension == ".gif")
    return NameKind::Gif;
  if (extension == ".png" || extension == ".apng" || extension == ".webp" || extension == ".avif")
    return NameKind::MaybeStill;
  return NameKind::Other;
}

// Every *.gif, *.png, *.apng, *.webp and *.avif under `folder` (any case; links to files
// followed, links to folders not), but still PNG, WebP and AVIF pictures, which are counted in
// *stillSkipped: a tree of earlier splits is full of them. A folder that cannot be listed is noted
// in *unreadable, not skipped in silence.
void walkFolder(const fs::path& folder,
                std::vector<std::string>* found,
                std::vector<ManifestEntry>* unreadable,
                std::size_t* stillSkipped) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    std::error_code ignored;
    const fs::directory_entry& entry = *entries;
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      walkFolder(entry.path(), found, unreadable, stillSkipped);
      continue;
    }
    const NameKind kind = kindOfName(entry.path());
    if (kind == NameKind::Other || !entry.is_regular_file(ignored))
      continue;
    if (kind == NameKind::MaybeStill && isStillImage(entry.path().string())) {
      ++*stillSkipped;
      continue;
    }
    found->push_back(entry.path().string());
  }
  if (error)
    unreadable->push_back(
        failedEntry(folder.string(), "folder not readable (" + error.message() + ")"));
}

void addGifsUnder(const std::string& folder,
                  std::vector<std::string>* gifs,
                  std::vector<ManifestEntry>* unreadable,
                  std::size_t* stillSkipped) {
  std::vector<std::string> found;
  walkFolder(folder, &found, unreadable, stillSkipped);
  std::sort(found.begin(), found.end());
  gifs->insert(gifs->end(), found.begin(), found.end());
}

// A list of paths one per line, or (nullSeparated) NUL-separated and taken as they are.
Result readList(const std::string& listPath, bool nullSeparated, std::vector<std::string>* paths) {
  std::ifstream file;
  if (listPath != "-") {
    file.open(listPath);
    if (!file)
      return Result::failure(ErrorKind::Unreadable,
                             listPath + ": list not readable (" + std::strerror(errno) + ")");
  }
  std::istream& in = listPath == "-" ? std::cin : file;
  std::size_t number = 0;
  for (std::string entry; std::getline(in, entry, nullSeparated ? '\0' : '\n');) {
    ++number;
    if (nullSeparated) {
      if (!entry.empty())
        paths->push_back(entry);
      continue;
    }
    // No path holds one: what follows it would be dropped from the name the system sees.
    if (entry.find('\0') != std::string::npos)
      return Result::failure(ErrorKind::NotAnImage,
                             listPath + ": line " + std::to_string(number) +
                                 " holds a NUL byte, which no path can (-0 reads NUL-separated "
                                 "lists)");
    if (!entry.empty() && entry.back() == '\r')
      entry.pop_back();
    // Blank lines and # comments let lists be written by hand and annotated.
    if (entry.find_first_not_of(" \t") == std::string::npos || entry.front() == '#')
      continue;
    paths->push_back(entry);
  }
  if (in.bad())
    return Result::failure(ErrorKind::Unreadable, listPath + ": list not readable");
  return Result::success();
}

}  // namespace

Result collectGifs(CommandLine* line,
                   std::vector<std::string>* gifs,
                   std::vector<ManifestEntry>* unreadable,
                   std::size_t* stillSkipped) {
  std::vector<std::string> named = line->gifs;
  for (const std::string& list : line->filesFrom) {
    if (Result read = readList(list, line->nullSeparated, &named); !read)
      return read;
  }
  std::size_t folders = 0;
  std::error_code error;
  for (const std::string& path : named) {
    if (line->recursive && fs::is_directory(path, error)) {
      ++folders;
      addGifsUnder(path, gifs, unreadable, stillSkipped);
    } else {
      gifs->push_back(path);
    }
  }
  if (line->recursive && folders == 1 && named.size() == 1 && !line->batch.mirrorBase)
    line->batch.mirrorBase = named.front();
  return Result::success();
}

}  // namespace tindrel::cli
