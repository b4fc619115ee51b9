#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace Bench {

/// The two sides of a ratio, measured in one run and in one unit.
struct Sides
{
    double measured;
    double baseline;
};

/// Declares a target at namespace scope: measured / baseline must not exceed \a bound. scripts/bench gives
/// every target a process of its own, with logging off, inside the main thread's event loop.
struct Target
{
    Target(const char *name, double bound, std::function<Sides()> measure);
};

/// \a full, or \a brief in the pass that only proves that the benchmarks still run.
int sized(int full, int brief);

double median(std::vector<double> samples);

/// The medians of \a rounds samples of each side, taken in turn so that both meet the same noise.
Sides alternate(int rounds, const std::function<double()> &measured, const std::function<double()> &baseline);

template <typename Work>
double microseconds(Work &&work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

double heapBytes();
double residentBytes();
/// Resident memory once \a grow has taken the work up to \a many, against once it had taken it to \a few,
/// each with the freed heap handed back first. \a grow(n) does n more.
Sides residentGrowth(int few, int many, const std::function<void(int)> &grow);
/// The most that was resident since resetPeakResident().
double peakResidentBytes();
void resetPeakResident();

/// Ends the run: a figure from work that went wrong means nothing.
void require(bool condition, const char *what);

} // namespace Bench
