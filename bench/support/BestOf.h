#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

// The shortest wall time, in seconds, of several runs of work: the run least
// disturbed by the rest of the machine.
inline double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}
