/*
 * Times the movement of numbers between matrices of doubles and grids of cell texts, and the
 * single-text conversions beneath it. The matrix cases handle n x n cells per iteration, and the
 * bare from_chars and to_chars runs use the same values as the grid cases, so the difference shows
 * what the grid adds. The last three cases take one entry per iteration from a fixed mix. Inputs
 * come from seeded generators and are prepared outside the timed part.
 */
#include "evaluate/DoubleMatrix.h"
#include "evaluate/GridExchange.h"
#include "evaluate/grid/MemoryGrid.h"
#include "evaluate/text/NumberText.h"
#include "support/MemoryWorkbench.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Values as results hold them: small whole numbers, short decimals, full 15-digit fractions,
// and numbers that take the exponent form.
std::vector<double> TypicalValues(std::size_t count, std::uint64_t seed) {
    // The engine starts from the seed alone, so two calls with the same seed and count return the
    // same values, which keeps separate benchmarks comparable.
    std::mt19937_64 engine(seed);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> whole(-999, 999);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    std::vector<double> values(count);
    for (double& v : values) {
        switch (kind(engine)) {
        case 0:
            v = whole(engine);
            break;
        case 1:
            // Quarters are exact in binary and need at most two decimals: 3 / 4.0 is 0.75 and -999
            // / 4.0 is -249.75.
            v = whole(engine) / 4.0;
            break;
        case 2:
            v = unit(engine) * 1000.0;
            break;
        default:
            // Magnitudes reach up to 1e40 and down towards zero: 0.5 with exponent 20 gives 5e19,
            // with exponent -20 it gives 5e-21.
            v = unit(engine) * std::pow(10.0, exponent(engine));
            break;
        }
    }
    return values;
}

// The seed is fixed, so equal sizes give equal matrices in every benchmark here. The cast comes
// before the multiplication so that the count is formed in size_t, not in 32 bits.
DoubleMatrix TypicalMatrix(std::int32_t rows, std::int32_t cols) {
    return DoubleMatrix(rows, cols, TypicalValues(static_cast<std::size_t>(rows) * cols, 7));
}

std::vector<std::string> TypicalTexts(std::size_t count) {
    std::vector<std::string> texts;
    for (double v : TypicalValues(count, 11))
        texts.push_back(CellTextFromNumber(v));
    // Texts as a user types them.
    const char* typed[] = {"12", " 3.5", "-0.25", "1e-3", "+7", ".5", "2.5E+10", "100 "};
    // Every fourth text is replaced, cycling through the eight typed ones: index 0 takes "12",
    // index 4 takes " 3.5", and index 32 is back at "12". Of 4096 texts, 1024 are typed ones.
    for (std::size_t k = 0; k < texts.size(); k += 4)
        texts[k] = typed[(k / 4) % std::size(typed)];
    return texts;
}

// The yardsticks: the conversions alone, over the texts and values the grid benchmarks use, the
// read into a new block of doubles as the grid's read makes one.
void BM_RawFromChars(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix m = TypicalMatrix(n, n);
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < static_cast<std::size_t>(n) * n; ++k)
        texts.push_back(CellTextFromNumber(m.data()[k]));
    for (auto _ : state) {
        std::vector<double> values(texts.size());
        for (std::size_t k = 0; k < texts.size(); ++k)
            std::from_chars(texts[k].data(), texts[k].data() + texts[k].size(), values[k]);
        benchmark::DoNotOptimize(values.data());
    }
    // An item is one cell. The 64-bit iteration count stands first, so the whole product is formed
    // in 64 bits; n * n * iterations in 32 bits would overflow after some two thousand runs at n =
    // 1000.
    state.SetItemsProcessed(state.iterations() * n * n);
}

void BM_RawToChars(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix m = TypicalMatrix(n, n);
    // Large enough for any double at 15 significant digits: sign, digits, point and an exponent
    // such as e-308 take 22 characters.
    char buffer[32];
    for (auto _ : state) {
        for (std::size_t k = 0; k < static_cast<std::size_t>(n) * n; ++k) {
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, m.data()[k],
                                              std::chars_format::general, 15);
            benchmark::DoNotOptimize(result.ptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

void BM_ReadGridMatrix(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    MemoryGrid grid(n, n);
    // The grid is filled once, untimed, by the exchange's own writer, so the read meets the texts
    // that writer produces.
    WriteGridMatrix(grid, TypicalMatrix(n, n), {});
    RecordingMessages messages;
    for (auto _ : state) {
        auto m = ReadGridMatrix(grid, ReadForm::Checking, messages, {});
        benchmark::DoNotOptimize(m);
    }
    // The messages are looked at after the loop to keep the check out of the timing. A single one
    // marks the case as failed, since a refused read would report a meaningless speed.
    if (!messages.shown.empty())
        state.SkipWithError("the grid did not read");
    state.SetItemsProcessed(state.iterations() * n * n);
}

// Into a new grid each time, as a first result lands in an empty R.
void BM_WriteGridMatrixFresh(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix m = TypicalMatrix(n, n);
    std::optional<MemoryGrid> grid;
    for (auto _ : state) {
        // emplace destroys the previous iteration's grid before making the new one, so the pause
        // keeps both the freeing and the construction out of the figure. Growing from 2 x 2 to the
        // result's size stays in it.
        state.PauseTiming();
        grid.emplace(2, 2);
        state.ResumeTiming();
        WriteGridMatrix(*grid, m, {});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n * n);
    // What the store holds for the result, by its own count, and its estimate before writing.
    const double cells = static_cast<double>(n) * n;
    // The optional still holds the grid of the last iteration, so this counts a fully written
    // result.
    state.counters["bytes_per_cell"] = static_cast<double>(grid->StoreBytes()) / cells;
    state.counters["estimate_per_cell"] =
        static_cast<double>(MemoryGrid::BytesForCells(static_cast<std::size_t>(n) * n)) / cells;
}

// Over a grid that already holds a result of the same size.
void BM_WriteGridMatrixOver(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix m = TypicalMatrix(n, n);
    MemoryGrid grid(2, 2);
    // This untimed write brings the grid to its final size and contents, so each timed one
    // replaces existing texts.
    WriteGridMatrix(grid, m, {});
    for (auto _ : state) {
        WriteGridMatrix(grid, m, {});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

// Number of entries the single-conversion benchmarks cycle through; their index wraps from 4095 to
// 0, and it must not exceed the size of the vectors built with it.
constexpr std::size_t kMix = 4096;

void BM_IsNumericText(benchmark::State& state) {
    const std::vector<std::string> texts = TypicalTexts(kMix);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(IsNumericText(texts[k]));
        k = (k + 1) % kMix;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_NumberFromCellText(benchmark::State& state) {
    const std::vector<std::string> texts = TypicalTexts(kMix);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NumberFromCellText(texts[k]));
        k = (k + 1) % kMix;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CellTextFromNumber(benchmark::State& state) {
    const std::vector<double> values = TypicalValues(kMix, 13);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CellTextFromNumber(values[k]));
        k = (k + 1) % kMix;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// With n = 1000 one iteration covers a million cells, hence milliseconds.
BENCHMARK(BM_RawFromChars)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawToChars)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGridMatrix)->Arg(1000)->Unit(benchmark::kMillisecond);
// The writes share rows among threads, so they are timed by the clock on the wall.
BENCHMARK(BM_WriteGridMatrixFresh)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteGridMatrixOver)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
// These three take no size: one iteration is one conversion, reported in the library's default
// nanoseconds.
BENCHMARK(BM_IsNumericText);
BENCHMARK(BM_NumberFromCellText);
BENCHMARK(BM_CellTextFromNumber);

BENCHMARK_MAIN();
