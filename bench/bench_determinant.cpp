#include "evaluate/DoubleMatrix.h"
#include "evaluate/kernels/Cpu.h"
#include "evaluate/kernels/DeterminantBlocked.h"
#include "evaluate/kernels/Elimination.h"
#include "evaluate/kernels/ShareWork.h"
#include "support/RandomMatrix.h"

#include <benchmark/benchmark.h>

#ifdef LUMETRA_BENCH_LAPACKE
#include <cblas.h>
#include <lapacke.h>
#endif

#include <cstdint>
#include <vector>

namespace {

// The elimination's 2n^3/3 operations, and the threads it was given.
void SetCounters(benchmark::State& state, std::int64_t n, unsigned threads) {
    state.counters["GFLOPS"] =
        benchmark::Counter(2.0 * n * n * n / 3.0, benchmark::Counter::kIsIterationInvariantRate,
                           benchmark::Counter::kIs1000);
    state.counters["threads"] = threads;
}

// Each run consumes its matrix, so it works on a fresh copy (timed too: O(n^2) against the
// O(n^3) elimination).
void SharedWith(benchmark::State& state, kernel::DeterminantOptions options) {
    if (options.avx2 && !kernel::HasAvx2()) {
        state.SkipWithError("this CPU has no AVX2");
        return;
    }
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 7);
    for (auto _ : state) {
        DoubleMatrix w = a;
        benchmark::DoNotOptimize(kernel::DeterminantShared(w, {}, options));
    }
    SetCounters(state, n, options.threads == 0 ? kernel::UsableCores() : options.threads);
}

void BM_DeterminantShared1Thread(benchmark::State& state) {
    SharedWith(state, {.threads = 1, .avx2 = true});
}

// The kernel's own choice of threads, which is every usable core for the larger updates.
void BM_DeterminantShared(benchmark::State& state) {
    SharedWith(state, {.threads = 0, .avx2 = true});
}

void BM_DeterminantSse21Thread(benchmark::State& state) {
    SharedWith(state, {.threads = 1, .avx2 = false});
}

void BM_DeterminantPlain(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 7);
    for (auto _ : state) {
        DoubleMatrix w = a;
        benchmark::DoNotOptimize(kernel::Determinant(w, n - 1, n - 1));
    }
    SetCounters(state, n, 1);
}

#ifdef LUMETRA_BENCH_LAPACKE
// LAPACK's LU factorisation with partial pivoting, as OpenBLAS does it (fused multiply-adds,
// its own order), on a fresh copy, and the determinant from its diagonal: a yardstick of speed
// only. The row-major matrix is handed over as column-major, its transpose, of the same
// determinant, so that LAPACKE copies nothing.
void GetrfWith(benchmark::State& state, unsigned threads) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 7);
    std::vector<lapack_int> pivots(static_cast<std::size_t>(n));
    openblas_set_num_threads(static_cast<int>(threads));
    for (auto _ : state) {
        DoubleMatrix w = a;
        LAPACKE_dgetrf(LAPACK_COL_MAJOR, n, n, w.data(), n, pivots.data());
        double d = 1.0;
        for (std::int32_t i = 0; i < n; ++i)
            d *= pivots[static_cast<std::size_t>(i)] == i + 1 ? w(i, i) : -w(i, i);
        benchmark::DoNotOptimize(d);
    }
    SetCounters(state, n, threads);
}

void BM_Dgetrf1Thread(benchmark::State& state) {
    GetrfWith(state, 1);
}

void BM_Dgetrf(benchmark::State& state) {
    GetrfWith(state, kernel::UsableCores());
}
#endif

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

// Wall-clock time throughout: the threaded cases spend it on other threads than the caller.
BENCHMARK(BM_DeterminantShared1Thread)->Apply(Sizes);
BENCHMARK(BM_DeterminantShared)->Apply(Sizes);
BENCHMARK(BM_DeterminantSse21Thread)->Apply(Sizes);
BENCHMARK(BM_DeterminantPlain)->Apply(Sizes);
#ifdef LUMETRA_BENCH_LAPACKE
// After the kernel's cases, so that OpenBLAS's waiting threads cannot slow them.
BENCHMARK(BM_Dgetrf1Thread)->Apply(Sizes);
BENCHMARK(BM_Dgetrf)->Apply(Sizes);
#endif

BENCHMARK_MAIN();
