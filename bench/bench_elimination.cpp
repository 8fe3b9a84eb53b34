#include "evaluate/cEvaluate.h"
#include "evaluate/kernels/Elimination.h"
#include "evaluate/kernels/Layout.h"
#include "support/GridText.h"
#include "support/MemoryWorkbench.h"
#include "support/RandomMatrix.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// The elimination consumes its matrix, so each run works on a fresh copy (the copy is timed
// too; it is O(n^2) against the O(n^3) elimination).
void BM_Determinant(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 7);
    for (auto _ : state) {
        DoubleMatrix w = a;
        benchmark::DoNotOptimize(kernel::Determinant(w, n - 1, n - 1));
    }
}
BENCHMARK(BM_Determinant)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The cofactors and the determinant, as the inverse computes them.
void BM_InverseKernels(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 11);
    DoubleMatrix minor;
    for (auto _ : state) {
        const DoubleMatrix c = kernel::Cofactors(a, minor);
        DoubleMatrix w = a;
        const double d = kernel::Determinant(w, n - 1, n - 1);
        benchmark::DoNotOptimize(kernel::InverseFromCofactors(c, d));
    }
}
BENCHMARK(BM_InverseKernels)->Arg(20)->Arg(40)->Arg(60)->Unit(benchmark::kMillisecond);

// The same cofactors shared out among the cores, as the adjoint and the inverse take them.
void BM_CofactorsShared(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 11);
    for (auto _ : state)
        benchmark::DoNotOptimize(kernel::CofactorsShared(a, {}));
}
BENCHMARK(BM_CofactorsShared)
    ->Arg(20)
    ->Arg(40)
    ->Arg(60)
    ->Arg(120)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole operation on in-memory grids: reading the texts, the kernels, writing the texts.
void BM_MatrixInverse(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 13);
    MemoryWorkbench bench;
    Load(bench.a, GridOf(a, bench.format));
    for (auto _ : state)
        cEvaluate(bench).MatrixInverse();
    if (!bench.messages.shown.empty())
        state.SkipWithError("the inverse showed a message");
}
BENCHMARK(BM_MatrixInverse)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
