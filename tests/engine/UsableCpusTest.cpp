#include <gtest/gtest.h>

#include <sched.h>

#include <cstdio>
#include <string_view>

#include "engine/io/UsableCpus.h"
#include "support/ChildProcess.h"
#include "tindrel/EncoderPool.h"

namespace tindrel {
namespace {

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

// As under `taskset -c N`: one allowed CPU means one worker, whatever the machine has.
TEST(UsableCpusTest, TheAffinityMaskBoundsTheDefaultWorkers) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int first = 0;
  while (!CPU_ISSET(first, &allowed))
    ++first;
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
  if (CPU_COUNT(&allowed) >= 2) {
    const int two = test::runInChild([&allowed] {
      cpu_set_t pair;
      CPU_ZERO(&pair);
      for (int cpu = 0, taken = 0; taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
          CPU_SET(cpu, &pair);
          ++taken;
        }
      return sched_setaffinity(0, sizeof pair, &pair) == 0 && usableCpuCount() <= 2 &&
             usableCpuCount() >= 1;
    });
    EXPECT_EQ(two, 0);
  }
}

}  // namespace
}  // namespace tindrel
