// The window's grid: sizing to the largest grid with its formatting, and writing a large
// result, texts and formatting included. Resident memory added is reported as a counter.
#include "ui/GridView.h"

#include "evaluate/GridExchange.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_SizeLargestGrid(benchmark::State& state) {
    double added = 0;
    for (auto _ : state) {
        GridView grid;
        grid.resize(281, 153);
        const double before = ResidentMegabytes();
        grid.SetRows(32767);
        FormatRows(grid, grid.Rows());
        grid.SetCols(32767);
        FormatColumns(grid, grid.Cols());
        added = ResidentMegabytes() - before;
        grid.SetRows(2);
        grid.SetCols(2);
        benchmark::DoNotOptimize(grid.Rows());
    }
    state.counters["added_MB"] = added;
}
BENCHMARK(BM_SizeLargestGrid)->Unit(benchmark::kMillisecond);

void BM_WriteResult1000(benchmark::State& state) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    DoubleMatrix m(1000, 1000);
    for (std::int32_t i = 0; i < 1000; ++i)
        for (std::int32_t j = 0; j < 1000; ++j)
            m(i, j) = value(random);
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<GridView>();
        grid->resize(281, 153);
        const double before = ResidentMegabytes();
        state.ResumeTiming();
        WriteGridMatrix(*grid, m, NumberFormat());
        state.PauseTiming();
        added = ResidentMegabytes() - before;
        grid.reset();
        state.ResumeTiming();
    }
    state.counters["added_MB"] = added;
}
BENCHMARK(BM_WriteResult1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
