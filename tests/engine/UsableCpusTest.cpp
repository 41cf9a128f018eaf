/*
 * Checks how the number of usable CPUs is derived from cgroup quotas and from the thread's
 * affinity mask. The first test feeds quota texts straight to the parser. The second builds a
 * small file tree in a temporary folder and has the quota looked up through it, from cgroup
 * membership and mounts to the limit files. The last narrows the real affinity mask in child
 * processes and looks at the resulting counts, so it depends on the CPUs of the machine it runs
 * on.
 */
#include <gtest/gtest.h>

#include <sched.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "engine/io/UsableCpus.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "tindrel/EncoderPool.h"

namespace tindrel {
namespace {

// The text is a quota and a period, and 0 stands for no usable limit, whether the text says "max"
// or cannot be read. 150000 over 100000 is 1.5 and gives 2; 1 over 1000000 still gives 1, since a
// real quota must not round down to "none". The cap is 1u << 20, or 1048576.
TEST(UsableCpusTest, QuotaTextsGiveTheirCpusRoundedUp) {
  const struct {
    std::string_view text;
    unsigned cpus;
  } cases[] = {
      {"max 100000\n", 0},  // no quota
      {"100000 100000\n", 1},
      {"200000 100000\n", 2},
      {"150000 100000\n", 2},  // a CPU and a half: the half still runs a worker
      {"50000 100000\n", 1},
      {"1 1000000\n", 1},
      {"400000 100000", 4},  // no newline
      {"1500000 100000 \n", 15},
      {"", 0},
      {"max", 0},
      {"100000\n", 0},  // no period
      {"0 100000\n", 0},
      {"100000 0\n", 0},
      {"-100000 100000\n", 0},
      {"100000 100000 7\n", 0},
      {"abc 100000\n", 0},
      {"99999999999999999999999 1\n", 0},      // beyond 64 bits
      {"18446744073709551615 1\n", 1u << 20},  // capped, not wrapped
  };
  for (const auto& c : cases)
    EXPECT_EQ(cpusOfQuota(c.text), c.cpus) << '"' << c.text << '"';
}

// A root laid out as /proc and /sys are: each case's files, then the quota read from them.
TEST(UsableCpusTest, TheSmallestQuotaOfEveryCgroupAboveCounts) {
  // In a mountinfo line the fourth field is the cgroup folder the mount shows and the fifth is
  // where it is mounted. With "/" as the fourth, the job's path is simply appended to the mount
  // point.
  const std::string v1Mount =
      "30 25 0:26 / /sys/fs/cgroup/cpu,cpuacct rw,nosuid - cgroup cgroup rw,cpu,cpuacct\n";
  const std::string v2Mount = "25 24 0:22 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
  const std::string v1 = "/sys/fs/cgroup/cpu,cpuacct";
  // Limits are compared along the path from the job upwards: 1.5 CPUs under 4 gives 2, and a quota
  // of -1 sets no limit, so the parent's 3 holds. In the container case the mount already shows
  // /docker/abc, so that part of the path is dropped, and 250000 over 100000 rounds up to 3.
  const struct {
    const char* what;
    std::string cgroup;
    std::string mountinfo;
    std::map<std::string, std::string> files;
    unsigned cpus;
  } cases[] = {
      {"v1: the job's 1.5 CPUs under the user's 4",
       "4:memory:/user/job\n3:cpu,cpuacct:/user/job\n",
       v1Mount,
       {{v1 + "/user/cpu.cfs_quota_us", "400000\n"},
        {v1 + "/user/cpu.cfs_period_us", "100000\n"},
        {v1 + "/user/job/cpu.cfs_quota_us", "150000\n"},
        {v1 + "/user/job/cpu.cfs_period_us", "100000\n"}},
       2},
      {"v1: the parent's 3 under a job with none",
       "3:cpu,cpuacct:/user/job\n",
       v1Mount,
       {{v1 + "/user/cpu.cfs_quota_us", "300000\n"},
        {v1 + "/user/cpu.cfs_period_us", "100000\n"},
        {v1 + "/user/job/cpu.cfs_quota_us", "-1\n"},
        {v1 + "/user/job/cpu.cfs_period_us", "100000\n"}},
       3},
      {"v1 without a mountinfo line: the usual folder",
       "2:cpuacct,cpu:/job\n",
       "",
       {{v1 + "/job/cpu.cfs_quota_us", "200000"}, {v1 + "/job/cpu.cfs_period_us", "100000"}},
       2},
      {"v1 in a container: the mount shows the cgroup's own folder",
       "3:cpu,cpuacct:/docker/abc\n",
       "30 25 0:26 /docker/abc /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpuacct,cpu\n",
       {{"/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "250000\n"},
        {"/sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
       3},
      {"v1: no quota anywhere",
       "3:cpu,cpuacct:/\n",
       v1Mount,
       {{v1 + "/cpu.cfs_quota_us", "-1\n"}, {v1 + "/cpu.cfs_period_us", "100000\n"}},
       0},
      {"v2: the smaller of the slice's and the service's",
       "0::/a.slice/b.service\n",
       v2Mount,
       {{"/sys/fs/cgroup/a.slice/cpu.max", "200000 100000\n"},
        {"/sys/fs/cgroup/a.slice/b.service/cpu.max", "max 100000\n"}},
       2},
      {"both: v2 without a quota, v1's cpu controller with one",
       "3:cpu,cpuacct:/job\n0::/job\n",
       v2Mount + v1Mount,
       {{"/sys/fs/cgroup/job/cpu.max", "max 100000\n"},
        {v1 + "/job/cpu.cfs_quota_us", "500000\n"},
        {v1 + "/job/cpu.cfs_period_us", "100000\n"}},
       5},
      {"both: the smaller wins",
       "3:cpu,cpuacct:/job\n0::/job\n",
       v2Mount + v1Mount,
       {{"/sys/fs/cgroup/job/cpu.max", "100000 100000\n"},
        {v1 + "/job/cpu.cfs_quota_us", "500000\n"},
        {v1 + "/job/cpu.cfs_period_us", "100000\n"}},
       1},
      {"no cgroup file", "", "", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new root for each case, so no limit file of an earlier case is found.
    test::TempDir root;
    std::map<std::string, std::string> files = c.files;
    files["/proc/self/cgroup"] = c.cgroup;
    // An empty text means no mountinfo file at all, whereas the cgroup file is written even when
    // empty.
    if (!c.mountinfo.empty())
      files["/proc/self/mountinfo"] = c.mountinfo;
    for (const auto& [path, text] : files) {
      // Joined as strings because the paths begin with a slash: the path operator / would drop the
      // root and point at the real /proc and /sys.
      const std::filesystem::path file = root.path().string() + path;
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << text;
    }
    EXPECT_EQ(quotaCpus(root.path().string()), c.cpus);
  }
}

// As under `taskset -c N`: one allowed CPU means one worker, whatever the machine has.
TEST(UsableCpusTest, TheAffinityMaskBoundsTheDefaultWorkers) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // Process id 0 means the calling thread.
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int first = 0;
  while (!CPU_ISSET(first, &allowed))
    ++first;
  // Run in a child so that the narrowed mask ends with it and later tests keep their CPUs. The CPU
  // is taken from the allowed ones because CPU 0 may not be among them.
  const int status = test::runInChild([first] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
      return false;
    const unsigned workers = EncoderPool::defaultWorkerCount();
    std::fprintf(stderr, "workers on one CPU: %u\n", workers);
    return workers == 1 && usableCpuCount() == 1;
  });
  EXPECT_EQ(status, 0);
  // With fewer than two allowed CPUs the loop below would find no second one to take.
  if (CPU_COUNT(&allowed) >= 2) {
    const int two = test::runInChild([&allowed] {
      cpu_set_t pair;
      CPU_ZERO(&pair);
      for (int cpu = 0, taken = 0; taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
          CPU_SET(cpu, &pair);
          ++taken;
        }
      // A range and not exactly 2, because a cgroup quota on the machine may lower the count to 1.
      return sched_setaffinity(0, sizeof pair, &pair) == 0 && usableCpuCount() <= 2 &&
             usableCpuCount() >= 1;
    });
    EXPECT_EQ(two, 0);
  }
}

}  // namespace
}  // namespace tindrel
