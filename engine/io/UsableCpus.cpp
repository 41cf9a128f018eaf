#include "engine/io/UsableCpus.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace tindrel {
namespace {

bool readNumber(std::string_view text, unsigned long long* value) {
  if (text.empty())
    return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

unsigned affinityCount() {
  // Masks wider than cpu_set_t's 1024 CPUs need a bigger set: grow it until the call fits.
  for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr)
      break;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    const bool got = sched_getaffinity(0, size, set) == 0;
    const int count = got ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (got)
      return unsigned(count);
    if (errno != EINVAL)
      break;
  }
  return 0;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The smallest quota on the way from this process's cgroup up to the root: each one limits.
unsigned quotaCount() {
  const std::string cgroups = fileText("/proc/self/cgroup");
  const std::size_t line = cgroups.find("0::");  // the v2 hierarchy's line
  if (line == std::string::npos || (line != 0 && cgroups[line - 1] != '\n'))
    return 0;
  std::string path = cgroups.substr(line + 3, cgroups.find('\n', line) - line - 3);
  unsigned fewest = 0;
  while (!path.empty() && path.front() == '/') {
    const unsigned cpus = cpusOfQuota(fileText("/sys/fs/cgroup" + path + "/cpu.max"));
    if (cpus != 0)
      fewest = fewest == 0 ? cpus : std::min(fewest, cpus);
    if (path == "/")
      break;
    path.erase(std::max<std::size_t>(path.rfind('/'), 1));
  }
  return fewest;
}

}  // namespace

unsigned cpusOfQuota(std::string_view cpuMax) {
  while (!cpuMax.empty() && (cpuMax.back() == '\n' || cpuMax.back() == ' '))
    cpuMax.remove_suffix(1);
  const std::size_t space = cpuMax.find(' ');
  if (space == std::string_view::npos)
    return 0;
  unsigned long long quota = 0;
  unsigned long long period = 0;
  if (!readNumber(cpuMax.substr(0, space), &quota) ||
      !readNumber(cpuMax.substr(space + 1), &period) || quota == 0 || period == 0)
    return 0;
  const unsigned long long cpus = quota / period + (quota % period != 0);
  return unsigned(std::min<unsigned long long>(cpus, 1u << 20));
}

unsigned usableCpuCount() {
  unsigned cpus = affinityCount();
  if (cpus == 0)
    cpus = std::thread::hardware_concurrency();
  const unsigned quota = quotaCount();
  if (quota != 0 && (cpus == 0 || quota < cpus))
    cpus = quota;
  return std::max(cpus, 1u);
}

}  // namespace tindrel
