// The clipboard's blocks: reading a pasted 1000 x 1000 block, and writing a copied one from a
// grid of results in both copied forms.
#include "evaluate/GridExchange.h"
#include "evaluate/grid/GridBlock.h"
#include "evaluate/grid/MemoryGrid.h"
#include "evaluate/text/CellBlock.h"
#include "support/RandomMatrix.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr std::int32_t kSide = 1000;

// A grid holding the texts the calculator writes for a result of full 15-digit fractions.
MemoryGrid ResultGrid() {
    MemoryGrid grid(2, 2);
    WriteGridMatrix(grid, UniformMatrix(kSide, kSide, 17), {});
    return grid;
}

void BM_ReadCellBlock(benchmark::State& state) {
    const MemoryGrid grid = ResultGrid();
    const std::string text = TabText(GridBlock(grid, 0, 0, kSide, kSide));
    for (auto _ : state) {
        auto block = ReadCellBlock(text, {});
        benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["MB_of_text"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ReadCellBlock)->Unit(benchmark::kMillisecond);

void BM_CopyTabText(benchmark::State& state) {
    const MemoryGrid grid = ResultGrid();
    for (auto _ : state) {
        std::string text = TabText(GridBlock(grid, 0, 0, kSide, kSide));
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_CopyTabText)->Unit(benchmark::kMillisecond);

void BM_CopyMatrixText(benchmark::State& state) {
    const MemoryGrid grid = ResultGrid();
    for (auto _ : state) {
        std::string text = MatrixText(GridBlock(grid, 0, 0, kSide, kSide), {});
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_CopyMatrixText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
