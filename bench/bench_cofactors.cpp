#include "evaluate/kernels/Cpu.h"
#include "evaluate/kernels/DeterminantBlocked.h"
#include "evaluate/kernels/Elimination.h"
#include "evaluate/kernels/ShareWork.h"
#include "support/RandomMatrix.h"
#include "support/Reference.h"

#include <benchmark/benchmark.h>

#include <cstdint>

// The cofactors that the adjoint and the inverse are made of, three ways side by side: the
// naive transcription of the tests' reference (every minor copied and eliminated on its own, on
// one thread), the kernel's plain loop over the minors (the same, with the kernel's rows), and
// the shared kernel on 1, 2 and all usable threads (threads:0). The inverse adds the
// determinant and the quotients, as the operation takes them.
namespace {

void SetThreads(benchmark::State& state, unsigned threads) {
    state.counters["threads"] = threads == 0 ? kernel::UsableCores() : threads;
}

void BM_CofactorsNaive(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 11);
    for (auto _ : state) {
        reference::Elimination ref;
        benchmark::DoNotOptimize(ref.Cofactors(a));
    }
}
BENCHMARK(BM_CofactorsNaive)
    ->ArgName("n")
    ->Arg(80)
    ->Arg(120)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CofactorsPlainLoop(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 11);
    DoubleMatrix minor;
    for (auto _ : state)
        benchmark::DoNotOptimize(kernel::Cofactors(a, minor));
}
BENCHMARK(BM_CofactorsPlainLoop)
    ->ArgName("n")
    ->Arg(80)
    ->Arg(120)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void CofactorsWith(benchmark::State& state, bool avx2) {
    if (avx2 && !kernel::HasAvx2()) {
        state.SkipWithError("this CPU has no AVX2");
        return;
    }
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto threads = static_cast<unsigned>(state.range(1));
    const DoubleMatrix a = UniformMatrix(n, n, 11);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            kernel::CofactorsShared(a, {}, {.threads = threads, .avx2 = avx2}));
    SetThreads(state, threads);
}

void BM_CofactorsShared(benchmark::State& state) {
    CofactorsWith(state, true);
}
BENCHMARK(BM_CofactorsShared)
    ->ArgNames({"n", "threads"})
    ->ArgsProduct({{80, 120}, {1, 2, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CofactorsSharedSse2(benchmark::State& state) {
    CofactorsWith(state, false);
}
BENCHMARK(BM_CofactorsSharedSse2)
    ->ArgNames({"n", "threads"})
    ->ArgsProduct({{80, 120}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole inverse as the operation computes it: the cofactors, then the determinant of A,
// then one quotient per element.
void BM_InverseShared(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto threads = static_cast<unsigned>(state.range(1));
    const DoubleMatrix a = UniformMatrix(n, n, 11);
    for (auto _ : state) {
        const auto c = kernel::CofactorsShared(a, {}, {.threads = threads});
        DoubleMatrix w = a;
        const auto d = kernel::DeterminantShared(w, {}, {.threads = threads});
        benchmark::DoNotOptimize(kernel::InverseFromCofactors(*c, *d));
    }
    SetThreads(state, threads);
}
BENCHMARK(BM_InverseShared)
    ->ArgNames({"n", "threads"})
    ->ArgsProduct({{80, 120}, {1, 2, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
