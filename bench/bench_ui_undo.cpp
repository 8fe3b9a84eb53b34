// The history of the window's grids: stepping back and forward over an operation that wrote a
// 1000 x 1000 result over another, and over an "E" that shrank a 1000 x 1000 grid to one cell,
// beside the write of such a result. The bytes the history counts and the resident memory a
// step adds are reported as counters, and the memory that thirty 1500 x 1500 results leave in
// the history beside its budget.
#include "ui/GridView.h"
#include "ui/UndoHistory.h"
#include "ui/UndoSteps.h"

#include "evaluate/DoubleMatrix.h"
#include "evaluate/GridExchange.h"
#include "evaluate/grid/MemoryGrid.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <malloc.h>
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

// The bytes the allocator has handed out and not had back, its rounding and headers included.
double HeapMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// n x n values of 15 significant digits.
DoubleMatrix Result(std::int32_t n, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    DoubleMatrix m(n, n);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            m(i, j) = value(random);
    return m;
}

MemoryGrid Contents(const GridView& grid, unsigned seed, std::int32_t n = 1000) {
    return *FormatMatrix(grid.NewContents(0, 0), Result(n, seed), NumberFormat());
}

// For the side by side figure: the write of the result that the steps below take back.
void BM_WriteResult1000(benchmark::State& state) {
    GridView grid;
    grid.resize(281, 153);
    const DoubleMatrix m = Result(1000, 1);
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

// Thirty operations writing 1500 x 1500 results into R in turn, as a long session does: the
// history keeps the newest that fit its budget. held_MB is what the allocator gets back when the
// history is emptied, resident_MB the growth of the resident size less R's own result.
void BM_HistoryOfResults1500(benchmark::State& state) {
    for (auto _ : state) {
        GridView grid;
        grid.resize(281, 153);
        UndoHistory history;
        malloc_trim(0);
        const double resident = ResidentMegabytes();
        const double heap = HeapMegabytes();
        std::chrono::duration<double, std::milli> pushing{0};
        for (unsigned k = 1; k <= 30; ++k) {
            MemoryGrid result = Contents(grid, k, 1500);
            auto step = std::make_unique<ContentsStep>();
            step->Replace(grid, result);
            const auto start = std::chrono::steady_clock::now();
            history.Push("Multiply", std::move(step));
            pushing += std::chrono::steady_clock::now() - start;
        }
        const double full = HeapMegabytes();
        const double fullResident = ResidentMegabytes();
        const double counted = static_cast<double>(history.Bytes()) / (1024.0 * 1024.0);
        const int steps = history.Stack().count();
        history.Stack().clear();
        const double held = full - HeapMegabytes();
        const double own = HeapMegabytes() - heap;
        state.counters["steps"] = steps;
        // The slowest part of a push is dropping the oldest step and giving its pages back.
        state.counters["push_ms"] = pushing.count() / 30;
        state.counters["budget_MB"] = static_cast<double>(history.ByteLimit()) / (1024.0 * 1024.0);
        state.counters["counted_MB"] = counted;
        state.counters["held_MB"] = held;
        state.counters["resident_MB"] = fullResident - resident - own;
        state.counters["resident_per_budget"] =
            (fullResident - resident - own) /
            (static_cast<double>(history.ByteLimit()) / (1024.0 * 1024.0));
    }
}
BENCHMARK(BM_HistoryOfResults1500)->Unit(benchmark::kSecond)->Iterations(1);

// The same with stores of texts too long for their cells, as files and pastes bring them: each
// lies in its row's side table, a block of its own.
void BM_HistoryOfLongTexts(benchmark::State& state) {
    for (auto _ : state) {
        GridView grid;
        grid.resize(281, 153);
        UndoHistory history;
        history.SetByteLimit(std::size_t{64} << 20);
        for (unsigned k = 1; k <= 10; ++k) {
            MemoryGrid texts = grid.NewContents(0, 0);
            texts.Fill(
                400, 400,
                std::vector<std::string>(160000, "0.12345678901234567890123" + std::to_string(k)));
            auto step = std::make_unique<ContentsStep>();
            step->Replace(grid, texts);
            history.Push("Open", std::move(step));
        }
        const double full = HeapMegabytes();
        state.counters["counted_MB"] = static_cast<double>(history.Bytes()) / (1024.0 * 1024.0);
        const int steps = history.Stack().count();
        history.Stack().clear();
        state.counters["held_MB"] = full - HeapMegabytes();
        state.counters["steps"] = steps;
    }
}
BENCHMARK(BM_HistoryOfLongTexts)->Unit(benchmark::kSecond)->Iterations(1);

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
