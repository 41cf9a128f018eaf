#pragma once

// CPU time in milliseconds, the figure the benchmarks trust: on a shared machine wall time also
// counts the time other processes held the core.

#include <sys/resource.h>
#include <time.h>

inline double cpuMsOf(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double threadCpuMs() {
  return cpuMsOf(CLOCK_THREAD_CPUTIME_ID);
}

inline double processCpuMs() {
  return cpuMsOf(CLOCK_PROCESS_CPUTIME_ID);
}

// User and system time of a getrusage() or wait4() record.
inline double usageCpuMs(const rusage& usage) {
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// `who` is RUSAGE_SELF or RUSAGE_CHILDREN (the child processes waited for).
inline double usageCpuMs(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usageCpuMs(usage);
}
