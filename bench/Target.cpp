/*
 * Runs the registered targets and supplies their measuring tools. Target constructors register
 * with Google Benchmark during static initialisation; main() then runs the benchmarks inside the
 * Qt event loop, and RatioReporter turns the counters that each target leaves into a verdict line.
 * Memory figures come from glibc and from /proc, so this works on Linux only.
 */
#include "Target.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <malloc.h>

namespace Bench {
namespace {

// The field includes its colon. The kernel reports kB, so "VmRSS: 2048 kB" gives 2'097'152; stod()
// skips the blanks and stops at the unit. A missing field gives 0.
double statusBytes(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field))
            return std::stod(line.substr(field.size())) * 1024;
    }
    return 0;
}

/// Prints "NAME RATIO BOUND ok|short", and the two sides to the error stream.
class RatioReporter : public benchmark::BenchmarkReporter
{
public:
    bool ReportContext(const Context &) override { return true; }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const char *name = run.run_name.function_name.c_str();
            const double measured = run.counters.at("measured");
            const double baseline = run.counters.at("baseline");
            const double bound = run.counters.at("bound");
            const double ratio = measured / baseline;
            std::fprintf(stderr, "%s: %.4g against %.4g\n", name, measured, baseline);
            std::printf("%s %.3f %g %s\n", name, ratio, bound, ratio <= bound ? "ok" : "short");
        }
    }
};

} // namespace

Target::Target(const char *name, double bound, std::function<Sides()> measure)
{
    // With a single iteration, measure() runs once; repeating and averaging are its own business.
    benchmark::RegisterBenchmark(name, [bound, measure = std::move(measure)](benchmark::State &state) {
        Sides sides{};
        while (state.KeepRunning())
            sides = measure();
        state.counters = {{"measured", sides.measured}, {"baseline", sides.baseline}, {"bound", bound}};
    })->Iterations(1);
}

int sized(int full, int brief)
{
    return qEnvironmentVariableIsSet("IXO_BENCH_BRIEF") ? brief : full;
}

double median(std::vector<double> samples)
{
    // samples must not be empty. An even count gives the upper of the two middle values: 1, 2, 3,
    // 4 gives 3.
    const auto middle = samples.begin() + std::ssize(samples) / 2;
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

Sides alternate(int rounds, const std::function<double()> &measured, const std::function<double()> &baseline)
{
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(measured());
        theirs.push_back(baseline());
    }
    return {median(ours), median(theirs)};
}

double heapBytes()
{
    const auto heap = mallinfo2();
    // Bytes in use in the arenas plus those in blocks mapped separately, which the first figure
    // leaves out.
    return double(heap.uordblks + heap.hblkhd);
}

double residentBytes()
{
    return statusBytes("VmRSS:");
}

Sides residentGrowth(int few, int many, const std::function<void(int)> &grow)
{
    grow(few);
    malloc_trim(0);
    const double afterFew = residentBytes();
    grow(many - few);
    malloc_trim(0);
    return Sides{residentBytes(), afterFew};
}

double peakResidentBytes()
{
    return statusBytes("VmHWM:");
}

void resetPeakResident()
{
    // Writing 5 sets the kernel's peak (VmHWM) back to the current resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void require(bool condition, const char *what)
{
    if (!condition)
        qFatal("benchmark failed: %s", what);
}

} // namespace Bench

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Has to precede QGuiApplication, which picks its platform plugin on construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ixo.*=false"));

    // Deferred until exec() is running, because an exit() before that would have no effect. If no
    // benchmark ran, the exit code is 1.
    QTimer::singleShot(0, &app, [] {
        Bench::RatioReporter reporter;
        QCoreApplication::exit(benchmark::RunSpecifiedBenchmarks(&reporter) > 0 ? 0 : 1);
    });
    return QCoreApplication::exec();
}
