// Matrix files of 1000 x 1000 full 15-digit fractions: reading and writing CSV and a Matrix
// Market array, reading a comma locale's semicolon CSV and a dense Matrix Market coordinate file.
#include "evaluate/GridExchange.h"
#include "evaluate/grid/GridBlock.h"
#include "evaluate/grid/MemoryGrid.h"
#include "evaluate/text/MatrixFile.h"
#include "support/RandomMatrix.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <variant>

namespace {

// CoordinateText writes this side and its square as literals in its header, so they must change
// together.
constexpr std::int32_t kSide = 1000;

// The grid starts at 2 x 2 and relies on WriteGridMatrix to grow it to the full side before the
// block is taken. The fixed seed gives every benchmark the same cells.
CellBlock ResultBlock() {
    MemoryGrid grid(2, 2);
    WriteGridMatrix(grid, UniformMatrix(kSide, kSide, 17), {});
    return GridBlock(grid, 0, 0, kSide, kSide);
}

// std::get throws if the writer returned its other alternative instead of text, so a failed write
// stops the benchmark rather than timing an empty input.
std::string FileText(FileKind kind) {
    return std::get<std::string>(WriteMatrixFile(ResultBlock(), kind, {}));
}

// Every cell listed as "i j value", row by row.
std::string CoordinateText() {
    const CellBlock block = ResultBlock();
    // The size line gives rows, columns and the number of entries that follow. Indices in this
    // format count from 1, so cell (0, 0) is listed as "1 1 value".
    std::string text = "%%MatrixMarket matrix coordinate real general\n1000 1000 1000000\n";
    for (std::int32_t i = 0; i < kSide; ++i)
        for (std::int32_t j = 0; j < kSide; ++j)
            text +=
                std::to_string(i + 1) + " " + std::to_string(j + 1) + " " + block.at(i, j) + "\n";
    return text;
}

// The text is built by the caller before the loop, so only the parsing is timed.
void Read(benchmark::State& state, const std::string& text, const char* name,
          const NumberFormat& format = {}) {
    for (auto _ : state) {
        auto block = ReadMatrixFile(text, name, format);
        benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["MB_of_text"] = static_cast<double>(text.size()) / 1e6;
}

// The block is made once, outside the loop, leaving only the formatting of the file text in the
// timing.
void Write(benchmark::State& state, FileKind kind) {
    const CellBlock block = ResultBlock();
    for (auto _ : state) {
        auto text = WriteMatrixFile(block, kind, {});
        benchmark::DoNotOptimize(text);
    }
}

void BM_ReadCsv(benchmark::State& state) {
    Read(state, FileText(FileKind::Csv), "m.csv");
}
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond);

// A comma locale's spreadsheet form: its decimal commas make commas the first separator tried.
void BM_ReadCsvSemicolonsInCommaLocale(benchmark::State& state) {
    const NumberFormat comma{","};
    std::string text = FileText(FileKind::Csv);
    // Both swaps happen in one pass, so a comma made from a point is not turned into a semicolon
    // in its turn: "0.5,0.25" becomes "0,5;0,25".
    for (char& c : text)
        c = c == ',' ? ';' : c == '.' ? ',' : c;
    Read(state, text, "m.csv", comma);
}
BENCHMARK(BM_ReadCsvSemicolonsInCommaLocale)->Unit(benchmark::kMillisecond);

void BM_ReadMatrixMarketArray(benchmark::State& state) {
    Read(state, FileText(FileKind::MatrixMarket), "m.mtx");
}
BENCHMARK(BM_ReadMatrixMarketArray)->Unit(benchmark::kMillisecond);

// It carries the same cell values as the array case plus two indices per cell, so compare time per
// cell as well as bytes per second.
void BM_ReadMatrixMarketCoordinate(benchmark::State& state) {
    Read(state, CoordinateText(), "m.mtx");
}
BENCHMARK(BM_ReadMatrixMarketCoordinate)->Unit(benchmark::kMillisecond);

void BM_WriteCsv(benchmark::State& state) {
    Write(state, FileKind::Csv);
}
BENCHMARK(BM_WriteCsv)->Unit(benchmark::kMillisecond);

void BM_WriteMatrixMarket(benchmark::State& state) {
    Write(state, FileKind::MatrixMarket);
}
BENCHMARK(BM_WriteMatrixMarket)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
