// The window's grid: sizing to the largest grid with its formatting, writing a large result,
// texts and formatting included, and pasting and copying a large block through the clipboard.
// Resident memory added is reported as a counter.
#include "ui/GridView.h"

#include "evaluate/CellBlock.h"
#include "evaluate/GridExchange.h"
#include "evaluate/MemoryGrid.h"

#include <QApplication>
#include <QClipboard>
#include <benchmark/benchmark.h>
#include <fstream>
#include <random>
#include <unistd.h>
#include <variant>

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

// 1000 x 1000 values of 15 significant digits.
DoubleMatrix Result1000() {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    DoubleMatrix m(1000, 1000);
    for (std::int32_t i = 0; i < 1000; ++i)
        for (std::int32_t j = 0; j < 1000; ++j)
            m(i, j) = value(random);
    return m;
}

// Times `fill` on a new grid each iteration, and reports the resident memory the last one added.
template <typename Fill> void TimeIntoNewGrid(benchmark::State& state, Fill fill) {
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<GridView>();
        grid->resize(281, 153);
        const double before = ResidentMegabytes();
        state.ResumeTiming();
        fill(*grid);
        state.PauseTiming();
        added = ResidentMegabytes() - before;
        grid.reset();
        state.ResumeTiming();
    }
    state.counters["added_MB"] = added;
}

void BM_WriteResult1000(benchmark::State& state) {
    const DoubleMatrix m = Result1000();
    TimeIntoNewGrid(state, [&](GridView& grid) { WriteGridMatrix(grid, m, NumberFormat()); });
}
BENCHMARK(BM_WriteResult1000)->Unit(benchmark::kMillisecond);

// What a paste does with a 1000 x 1000 block on the clipboard: its text read as a block, written
// into a 2 x 2 grid that grows to hold it, and the grown grid formatted.
void BM_PasteBlock1000(benchmark::State& state) {
    MemoryGrid source;
    WriteGridMatrix(source, Result1000(), NumberFormat());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QString::fromStdString(TabText(GridBlock(source, 0, 0, 1000, 1000))));
    TimeIntoNewGrid(state, [&](GridView& grid) {
        const auto read = ReadCellBlock(clipboard->text().toStdString(), NumberFormat());
        grid.WriteBlock(0, 0, std::get<CellBlock>(read));
        FormatRows(grid, grid.Rows());
        FormatColumns(grid, grid.Cols());
    });
    state.counters["MB_of_text"] = static_cast<double>(clipboard->text().size()) / 1e6;
}
BENCHMARK(BM_PasteBlock1000)->Unit(benchmark::kMillisecond);

// A copy of a 1000 x 1000 result: its texts as a block, joined by Tabs, put on the clipboard.
void BM_CopyBlock1000(benchmark::State& state) {
    GridView grid;
    grid.resize(281, 153);
    WriteGridMatrix(grid, Result1000(), NumberFormat());
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (auto _ : state) {
        const std::string text = TabText(GridBlock(grid, 0, 0, grid.Rows(), grid.Cols()));
        clipboard->setText(QString::fromStdString(text));
    }
}
BENCHMARK(BM_CopyBlock1000)->Unit(benchmark::kMillisecond);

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
