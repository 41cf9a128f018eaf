/*
 * Works out how many CPUs this process may keep busy: the affinity mask, or hardware_concurrency()
 * when the mask cannot be read, lowered by the cgroup CPU quota. For the quota, quotaCpus() takes
 * the cgroup path and the mount point from /proc/self, then walks from that cgroup up to the mount
 * and keeps the smallest limit. In these counts 0 means unknown or unlimited, and a quota file
 * that cannot be read gives 0 too. The string_view helpers return pieces of the caller's text,
 * which must outlive them.
 */
#include "engine/io/UsableCpus.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tindrel {
namespace {

// The whole text must be a number: "max" (cgroup v2) and "-1" (v1), which stand for no quota, both
// fail here.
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
    // EINVAL is what a set too small for the kernel's mask gives; a bigger one would not help with
    // other errors.
    if (errno != EINVAL)
      break;
  }
  return 0;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> fields(std::string_view line, char separator) {
  std::vector<std::string_view> parts;
  // Using <= rather than < keeps the empty field after a trailing separator: "a," gives "a" and
  // "", and an empty line gives one empty field.
  for (std::size_t at = 0; at <= line.size();) {
    const std::size_t end = std::min(line.find(separator, at), line.size());
    parts.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> all = fields(text, '\n');
  if (!all.empty() && all.back().empty())
    all.pop_back();
  return all;
}

// Where a hierarchy is mounted: its mount point, and the cgroup that point shows (not "/" in a
// container that sees only its own part).
struct Hierarchy {
  std::string mountPoint;
  std::string mountRoot = "/";
};

// The hierarchy of cgroup v2 (`v1Controller` empty) or the v1 one holding that controller.
std::optional<Hierarchy> mountOf(const std::string& mountinfo, std::string_view v1Controller) {
  for (const std::string_view line : lines(mountinfo)) {
    // ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER_OPTIONS
    const std::vector<std::string_view> parts = fields(line, ' ');
    const auto dash = std::find(parts.begin(), parts.end(), "-");
    // The optional fields vary in number, so the type is found from the dash; without a dash the
    // distance is 0 and the line is skipped.
    if (parts.size() < 5 || parts.end() - dash < 4)
      continue;
    const std::string_view type = dash[1];
    const bool wanted = v1Controller.empty() ? type == "cgroup2" : type == "cgroup" && [&] {
      const std::vector<std::string_view> options = fields(dash[3], ',');
      return std::find(options.begin(), options.end(), v1Controller) != options.end();
    }();
    if (wanted)
      return Hierarchy{std::string(parts[4]), std::string(parts[3])};
  }
  return std::nullopt;
}

// The cgroup path of the v2 hierarchy ("0::PATH") or of the v1 one holding the controller
// ("N:cpu,cpuacct:PATH").
std::optional<std::string> cgroupOf(const std::string& cgroups, std::string_view v1Controller) {
  for (const std::string_view line : lines(cgroups)) {
    const std::size_t first = line.find(':');
    // Only the first two colons separate, so the path may hold colons itself.
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos)
      continue;
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::vector<std::string_view> names = fields(controllers, ',');
    if (v1Controller.empty() ? line.substr(0, first) == "0" && controllers.empty()
                             : std::find(names.begin(), names.end(), v1Controller) != names.end())
      return std::string(line.substr(second + 1));
  }
  return std::nullopt;
}

// The smallest quota on the way from the cgroup up to the hierarchy's root: each one limits.
// `quotaIn` reads one folder's quota (0: none).
unsigned fewestOnTheWayUp(const std::string& root,
                          const Hierarchy& hierarchy,
                          std::string path,
                          const std::function<unsigned(const std::string&)>& quotaIn) {
  // A container's view: the cgroup is named from the host's root, the mount shows its own part.
  if (hierarchy.mountRoot != "/" &&
      path.compare(0, hierarchy.mountRoot.size(), hierarchy.mountRoot) == 0)
    path.erase(0, hierarchy.mountRoot.size());
  // With mount root /docker/x, the path /docker/x/app has become /app, and /docker/x itself is now
  // empty, meaning the mount point.
  if (path.empty())
    path = "/";
  unsigned fewest = 0;
  while (!path.empty() && path.front() == '/') {
    const unsigned cpus = quotaIn(root + hierarchy.mountPoint + (path == "/" ? "" : path));
    if (cpus != 0)
      fewest = fewest == 0 ? cpus : std::min(fewest, cpus);
    if (path == "/")
      break;
    // Drops the last part: /a/b becomes /a, and /a becomes /, since at least the first character
    // is kept.
    path.erase(std::max<std::size_t>(path.rfind('/'), 1));
  }
  return fewest;
}

}  // namespace

// Both v2 and v1 are asked, since a system may mount both, and the smaller quota wins. `root` goes
// before every path, so "" reads the real system.
unsigned quotaCpus(const std::string& root) {
  const std::string cgroups = fileText(root + "/proc/self/cgroup");
  const std::string mountinfo = fileText(root + "/proc/self/mountinfo");
  unsigned fewest = 0;
  const auto take = [&fewest](unsigned cpus) {
    if (cpus != 0)
      fewest = fewest == 0 ? cpus : std::min(fewest, cpus);
  };
  if (const auto path = cgroupOf(cgroups, "")) {
    const Hierarchy v2 = mountOf(mountinfo, "").value_or(Hierarchy{"/sys/fs/cgroup"});
    take(fewestOnTheWayUp(root, v2, *path, [](const std::string& folder) {
      return cpusOfQuota(fileText(folder + "/cpu.max"));
    }));
  }
  if (const auto path = cgroupOf(cgroups, "cpu")) {
    const Hierarchy v1 =
        mountOf(mountinfo, "cpu").value_or(Hierarchy{"/sys/fs/cgroup/cpu,cpuacct"});
    take(fewestOnTheWayUp(root, v1, *path, [](const std::string& folder) {
      const std::string quota(trimmed(fileText(folder + "/cpu.cfs_quota_us")));
      const std::string period(trimmed(fileText(folder + "/cpu.cfs_period_us")));
      // Joined into the form of cpu.max, so both versions share cpusOfQuota(); two missing files
      // give " ", which trims to nothing and counts as no quota.
      return cpusOfQuota(quota + " " + period);
    }));
  }
  return fewest;
}

unsigned cpusOfQuota(std::string_view cpuMax) {
  cpuMax = trimmed(cpuMax);
  const std::size_t space = cpuMax.find(' ');
  if (space == std::string_view::npos)
    return 0;
  unsigned long long quota = 0;
  unsigned long long period = 0;
  if (!readNumber(cpuMax.substr(0, space), &quota) ||
      !readNumber(cpuMax.substr(space + 1), &period) || quota == 0 || period == 0)
    return 0;
  // Rounded up, so a part of a CPU counts as one: "150000 100000" gives 1 + 1 = 2, and "50000
  // 100000" gives 1.
  const unsigned long long cpus = quota / period + (quota % period != 0);
  return unsigned(std::min<unsigned long long>(cpus, 1u << 20));
}

unsigned usableCpuCount() {
  unsigned cpus = affinityCount();
  if (cpus == 0)
    cpus = std::thread::hardware_concurrency();
  const unsigned quota = quotaCpus("");
  // A quota only lowers a known count: 8 CPUs with a quota of 2 give 2, and a quota of 16 leaves
  // 8.
  if (quota != 0 && (cpus == 0 || quota < cpus))
    cpus = quota;
  // hardware_concurrency() may give 0 as well, and callers get at least 1.
  return std::max(cpus, 1u);
}

}  // namespace tindrel
