#include "evaluate/kernels/Elimination.h"
#include "support/RandomMatrix.h"
#include "support/Reference.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

// The inverse's kernels (every cofactor, the determinant, the quotients) three ways, side by
// side: the plain transcription of the tests' reference, the kernel's plain loop over the
// minors, and the shared kernel on 1, 2 and all usable threads (0: the kernel's own choice).
namespace {

void BM_InverseReference(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 11);
    for (auto _ : state) {
        reference::Elimination ref;
        const DoubleMatrix c = ref.Cofactors(a);
        const double d = ref.Determinant(a);
        benchmark::DoNotOptimize(reference::Inverse(c, d));
    }
}
BENCHMARK(BM_InverseReference)
    ->ArgName("n")
    ->Arg(40)
    ->Arg(80)
    ->Arg(120)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_InversePlainLoop(benchmark::State& state) {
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
BENCHMARK(BM_InversePlainLoop)
    ->ArgName("n")
    ->Arg(40)
    ->Arg(80)
    ->Arg(120)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_InverseShared(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto threads = static_cast<unsigned>(state.range(1));
    const DoubleMatrix a = UniformMatrix(n, n, 11);
    for (auto _ : state) {
        const auto c = kernel::CofactorsShared(a, {}, kernel::CofactorOptions{threads});
        DoubleMatrix w = a;
        const double d = kernel::Determinant(w, n - 1, n - 1);
        benchmark::DoNotOptimize(kernel::InverseFromCofactors(*c, d));
    }
}
BENCHMARK(BM_InverseShared)
    ->ArgNames({"n", "threads"})
    ->ArgsProduct({{40, 80, 120}, {1, 2, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The adjoint: the cofactors and their transpose, without the determinant.
void BM_AdjointReference(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 13);
    for (auto _ : state) {
        reference::Elimination ref;
        benchmark::DoNotOptimize(reference::Adjoint(ref.Cofactors(a)));
    }
}
BENCHMARK(BM_AdjointReference)->ArgName("n")->Arg(80)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AdjointShared(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto threads = static_cast<unsigned>(state.range(1));
    const DoubleMatrix a = UniformMatrix(n, n, 13);
    for (auto _ : state) {
        const auto c = kernel::CofactorsShared(a, {}, kernel::CofactorOptions{threads});
        benchmark::DoNotOptimize(kernel::AdjointFromCofactors(*c));
    }
}
BENCHMARK(BM_AdjointShared)
    ->ArgNames({"n", "threads"})
    ->ArgsProduct({{80}, {1, 2, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
