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
  if (extension == ".png" || extension == ".apng" || extension == ".webp")
    return NameKind::MaybeStill;
  return NameKind::Other;
}

Result addGifsUnder(const std::string& folder,
                    std::vector<std::string>* gifs,
                    std::size_t* stillSkipped) {
  std::vector<std::string> found;
  std::error_code error;
  fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                        error);
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    const NameKind kind = kindOfName(walk->path());
    if (kind == NameKind::Other || !walk->is_regular_file(error))
      continue;
    if (kind == NameKind::MaybeStill && isStillImage(walk->path().string())) {
      ++*stillSkipped;
      continue;
    }
    found.push_back(walk->path().string());
  }
  if (error)
    return Result::failure(ErrorKind::Unreadable, "folder not readable (" + error.message() + ")");
  std::sort(found.begin(), found.end());
  gifs->insert(gifs->end(), found.begin(), found.end());
  return Result::success();
}

Result readList(const std::string& listPath, std::vector<std::string>* paths) {
  std::ifstream file;
  if (listPath != "-") {
    file.open(listPath);
    if (!file)
      return Result::failure(ErrorKind::Unreadable,
                             listPath + ": list not readable (" + std::strerror(errno) + ")");
  }
  std::istream& in = listPath == "-" ? std::cin : file;
  for (std::string entry; std::getline(in, entry);) {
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
                   bool* listFailed,
                   std::size_t* stillSkipped) {
  std::size_t skipped = 0;
  if (!stillSkipped)
    stillSkipped = &skipped;
  std::vector<std::string> named = line->gifs;
  for (const std::string& list : line->filesFrom) {
    if (Result read = readList(list, &named); !read) {
      if (listFailed)
        *listFailed = true;
      return read;
    }
  }
  std::size_t folders = 0;
  std::error_code error;
  for (const std::string& path : named) {
    if (line->recursive && fs::is_directory(path, error)) {
      ++folders;
      if (Result added = addGifsUnder(path, gifs, stillSkipped); !added)
        return Result::failure(added.kind(), path + ": " + added.reason());
    } else {
      gifs->push_back(path);
    }
  }
  if (line->recursive && folders == 1 && named.size() == 1 && !line->batch.mirrorBase)
    line->batch.mirrorBase = named.front();
  return Result::success();
}

}  // namespace tindrel::cli
