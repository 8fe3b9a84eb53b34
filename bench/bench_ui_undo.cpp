// The history of the window's grids: stepping back and forward over an operation that wrote a
// 1000 x 1000 result over another, and over an "E" that shrank a 1000 x 1000 grid to one cell,
// beside the write of such a result. The bytes the history counts and the resident memory a
// step adds are reported as counters.
#include "ui/GridView.h"
#include "ui/UndoHistory.h"
#include "ui/UndoSteps.h"

#include "evaluate/DoubleMatrix.h"
#include "evaluate/GridExchange.h"
#include "evaluate/MemoryGrid.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// 1000 x 1000 values of 15 significant digits.
DoubleMatrix Result1000(unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    DoubleMatrix m(1000, 1000);
    for (std::int32_t i = 0; i < 1000; ++i)
        for (std::int32_t j = 0; j < 1000; ++j)
            m(i, j) = value(random);
    return m;
}

MemoryGrid Contents(const GridView& grid, unsigned seed) {
    return *FormatMatrix(grid.NewContents(0, 0), Result1000(seed), NumberFormat());
}

// For the side by side figure: the write of the result that the steps below take back.
void BM_WriteResult1000(benchmark::State& state) {
    GridView grid;
    grid.resize(281, 153);
    const DoubleMatrix m = Result1000(1);
    for (auto _ : state)
        WriteGridMatrix(grid, m, NumberFormat());
}
BENCHMARK(BM_WriteResult1000)->Unit(benchmark::kMillisecond);

// One undo and one redo of an operation's result written over a former result.
void BM_UndoRedoResult1000(benchmark::State& state) {
    GridView grid;
    grid.resize(281, 153);
    MemoryGrid former = Contents(grid, 1);
    grid.SwapContents(former);
    MemoryGrid result = Contents(grid, 2);
    UndoHistory history;
    const double before = ResidentMegabytes();
    auto step = std::make_unique<ContentsStep>();
    step->Replace(grid, result);
    history.Push("Multiply", std::move(step));
    state.counters["added_MB"] = ResidentMegabytes() - before;
    state.counters["history_MB"] = static_cast<double>(history.Bytes()) / 1e6;
    for (auto _ : state) {
        history.Stack().undo();
        history.Stack().redo();
    }
    benchmark::DoNotOptimize(grid.TextMatrix(999, 999));
}
BENCHMARK(BM_UndoRedoResult1000)->Unit(benchmark::kMillisecond);

// One undo and one redo of "E" shrinking a 1000 x 1000 result to one cell: the step holds the
// 999999 cells the shrink lost, and undo writes them back.
void BM_UndoRedoShrink1000(benchmark::State& state) {
    GridView grid;
    grid.resize(281, 153);
    MemoryGrid contents = Contents(grid, 1);
    grid.SwapContents(contents);
    UndoHistory history;
    auto step = std::make_unique<RegionStep>(grid, CellRange{0, 0, 0, 0}, 1, 1, true, std::nullopt);
    grid.SetRows(1);
    grid.SetCols(1);
    history.Push("Resize A", std::move(step));
    state.counters["history_MB"] = static_cast<double>(history.Bytes()) / 1e6;
    for (auto _ : state) {
        history.Stack().undo();
        history.Stack().redo();
    }
    benchmark::DoNotOptimize(grid.Rows());
}
BENCHMARK(BM_UndoRedoShrink1000)->Unit(benchmark::kMillisecond);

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
