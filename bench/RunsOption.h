#pragma once

// `[--runs N] FILE...`, the command line of the benchmarks that time each file N times.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The files named, with `*runs` set where --runs is given (at least 1); empty, after printing
// the usage, when no file is named.
inline std::vector<std::string> filesAndRuns(int argc, char** argv, int* runs) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      *runs = std::max(1, std::atoi(argv[++i]));
    else
      files.push_back(argv[i]);
  }
  if (files.empty())
    std::fprintf(stderr, "usage: %s [--runs N] FILE...\n", argv[0]);
  return files;
}

// The name after the last '/' of `path`, for the benchmarks' tables.
inline std::string fileNameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}
