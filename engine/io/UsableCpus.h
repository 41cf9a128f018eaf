#pragma once

#include <string>
#include <string_view>

namespace tindrel {

// The CPUs this process may use: those its affinity mask allows (taskset, a cpuset, a batch
// system's allocation), fewer where its cgroup's CPU quota is smaller. At least 1.
unsigned usableCpuCount();

// The CPUs a cgroup v2 `cpu.max` text ("QUOTA PERIOD", or "max PERIOD") grants, rounded up;
// 0 for no quota or a text that is not one. cgroup v1's cpu.cfs_quota_us and cpu.cfs_period_us
// read as "QUOTA PERIOD" too (a quota of -1 is none).
unsigned cpusOfQuota(std::string_view cpuMax);

// The fewest CPUs a CPU quota grants this process: of cgroup v2 (cpu.max) and of v1's cpu
// controller (cpu.cfs_quota_us over cpu.cfs_period_us), in its cgroup or any above it, found
// through /proc/self/cgroup and /proc/self/mountinfo under `root` ("" on a real system; tests
// lay out a directory the same way). 0 when none is set.
unsigned quotaCpus(const std::string& root);

}  // namespace tindrel
