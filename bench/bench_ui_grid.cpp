// The window's grid: sizing to the largest grid with its formatting, writing a large result,
// texts and formatting included, and pasting and copying a large block through the clipboard.
// Resident memory added is reported as a counter.
#include "ui/GridModel.h"
#include "ui/GridView.h"

#include "evaluate/GridExchange.h"
#include "evaluate/MessageSink.h"
#include "evaluate/grid/GridBlock.h"
#include "evaluate/grid/MemoryGrid.h"
#include "evaluate/text/CellBlock.h"
#include "evaluate/text/NumberText.h"

#include <QApplication>
#include <QClipboard>
#include <benchmark/benchmark.h>
#include <charconv>
#include <fstream>
#include <random>
#include <unistd.h>
#include <variant>

namespace {

// Counts the boxes an operation shows; none is expected.
struct RecordingSink : MessageSink {
    void ShowMessage(const std::string&, const std::string&) override { ++shown; }
    int shown = 0;
};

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

// The yardsticks for the window's grid: the conversions alone over the same 1000 x 1000 values,
// the read into a new block of doubles as the grid's read makes one.
void BM_RawFromChars1000(benchmark::State& state) {
    const DoubleMatrix m = Result1000();
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < 1000 * 1000; ++k)
        texts.push_back(CellTextFromNumber(m.data()[k]));
    for (auto _ : state) {
        std::vector<double> values(texts.size());
        for (std::size_t k = 0; k < texts.size(); ++k)
            std::from_chars(texts[k].data(), texts[k].data() + texts[k].size(), values[k]);
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_RawFromChars1000)->Unit(benchmark::kMillisecond);

void BM_RawToChars1000(benchmark::State& state) {
    const DoubleMatrix m = Result1000();
    char buffer[32];
    for (auto _ : state) {
        for (std::size_t k = 0; k < 1000 * 1000; ++k) {
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, m.data()[k],
                                              std::chars_format::general, 15);
            benchmark::DoNotOptimize(result.ptr);
        }
    }
}
BENCHMARK(BM_RawToChars1000)->Unit(benchmark::kMillisecond);

// An operation's read of a 1000 x 1000 grid of the window.
void BM_ReadResult1000(benchmark::State& state) {
    GridView grid;
    grid.resize(281, 153);
    WriteGridMatrix(grid, Result1000(), NumberFormat());
    RecordingSink messages;
    for (auto _ : state) {
        auto m = ReadGridMatrix(grid, ReadForm::Checking, messages, NumberFormat());
        benchmark::DoNotOptimize(m);
    }
    if (messages.shown > 0)
        state.SkipWithError("the grid did not read");
}
BENCHMARK(BM_ReadResult1000)->Unit(benchmark::kMillisecond);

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
    double bytes = 0;
    TimeIntoNewGrid(state, [&](GridView& grid) {
        WriteGridMatrix(grid, m, NumberFormat());
        bytes = static_cast<double>(grid.gridModel()->store().StoreBytes());
    });
    // The window's store of the result, by the store's own count.
    state.counters["bytes_per_cell"] = bytes / 1e6;
}
// The write shares rows among threads, so it is timed by the clock on the wall.
BENCHMARK(BM_WriteResult1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A result written over the last one, as each further evaluation does.
void BM_WriteResultOver1000(benchmark::State& state) {
    const DoubleMatrix m = Result1000();
    GridView grid;
    grid.resize(281, 153);
    WriteGridMatrix(grid, m, NumberFormat());
    for (auto _ : state)
        WriteGridMatrix(grid, m, NumberFormat());
}
BENCHMARK(BM_WriteResultOver1000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
