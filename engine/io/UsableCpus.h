#pragma once

#include <string_view>

namespace tindrel {

// The CPUs this process may use: those its affinity mask allows (taskset, a cpuset, a batch
// system's allocation), fewer where its cgroup's CPU quota is smaller. At least 1.
unsigned usableCpuCount();

// The CPUs a cgroup v2 `cpu.max` text ("QUOTA PERIOD", or "max PERIOD") grants, rounded up;
// 0 for no quota or a text that is not one.
unsigned cpusOfQuota(std::string_view cpuMax);

}  // namespace tindrel
