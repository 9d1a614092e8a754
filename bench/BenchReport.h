#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// A benchmark whose measurement did not happen says so and fails: it prints no figure and no
// verdict in its place.

// The seam through which a test makes a measurement fail on purpose: ZORVANE_BENCH_FAULT names
// the measurement to break, and that measurement then does what a broken program would do.
inline bool faultInjected(const char* measurement)
{
    const char* fault = std::getenv("ZORVANE_BENCH_FAULT");
    return fault && std::strcmp(fault, measurement) == 0;
}

// Prints why the benchmark failed, on the standard error, and gives the exit status to return.
inline int benchFailed(const char* bench, const std::string& why)
{
    std::fprintf(stderr, "%s: FAILED: %s\n", bench, why.c_str());
    return 1;
}
