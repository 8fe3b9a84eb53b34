#include "evaluate/DoubleMatrix.h"
#include "evaluate/kernels/Cpu.h"
#include "evaluate/kernels/Lu.h"
#include "evaluate/work/ShareWork.h"
#include "support/RandomMatrix.h"

#include <benchmark/benchmark.h>

#ifdef LUMETRA_BENCH_LAPACKE
#include <cblas.h>
#include <lapacke.h>
#endif

#include <cstdint>
#include <optional>
#include <vector>

namespace {

// The factorisation's n^3/3 multiply-subtracts as 2n^3/3 operations, the inverse's n^3 more
// as 2n^3, and the threads given.
void SetCounters(benchmark::State& state, std::int64_t n, double perCube, unsigned threads) {
    state.counters["GFLOPS"] =
        benchmark::Counter(perCube * n * n * n, benchmark::Counter::kIsIterationInvariantRate,
                           benchmark::Counter::kIs1000);
    state.counters["threads"] = threads;
}

kernel::LuOptions Options(unsigned threads) {
    return {.threads = threads, .avx2 = true, .panel = 0};
}

unsigned Threads(benchmark::State& state) {
    return state.range(1) == 0 ? kernel::UsableCores() : static_cast<unsigned>(state.range(1));
}

// The factorisation takes its matrix by value: each run copies it (timed too, O(n^2) against
// the O(n^3) steps), as dgetrf's runs do.
void BM_LuDeterminant(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const unsigned threads = Threads(state);
    const DoubleMatrix a = UniformMatrix(n, n, 7);
    for (auto _ : state) {
        const std::optional<kernel::Lu> lu = kernel::LuFactor(a, {}, Options(threads));
        benchmark::DoNotOptimize(kernel::LuDeterminant(*lu));
    }
    SetCounters(state, n, 2.0 / 3.0, threads);
}

void BM_LuInverse(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const unsigned threads = Threads(state);
    const DoubleMatrix a = UniformMatrix(n, n, 7);
    for (auto _ : state) {
        const std::optional<kernel::Lu> lu = kernel::LuFactor(a, {}, Options(threads));
        std::optional<DoubleMatrix> x = kernel::LuInverse(*lu, {}, Options(threads));
        benchmark::DoNotOptimize(x->data());
    }
    SetCounters(state, n, 2.0, threads);
}

#ifdef LUMETRA_BENCH_LAPACKE
// LAPACK's LU with partial pivoting as OpenBLAS does it (fused multiply-adds, its own order),
// a yardstick of speed only. The row-major matrix goes over as column-major, its transpose,
// of the same determinant and the transposed inverse, so that LAPACKE copies nothing.
void BM_Dgetrf(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const unsigned threads = Threads(state);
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
    SetCounters(state, n, 2.0 / 3.0, threads);
}

void BM_DgetrfDgetri(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const unsigned threads = Threads(state);
    const DoubleMatrix a = UniformMatrix(n, n, 7);
    std::vector<lapack_int> pivots(static_cast<std::size_t>(n));
    openblas_set_num_threads(static_cast<int>(threads));
    for (auto _ : state) {
        DoubleMatrix w = a;
        LAPACKE_dgetrf(LAPACK_COL_MAJOR, n, n, w.data(), n, pivots.data());
        LAPACKE_dgetri(LAPACK_COL_MAJOR, n, w.data(), n, pivots.data());
        benchmark::DoNotOptimize(w.data());
    }
    SetCounters(state, n, 2.0, threads);
}
#endif

// Seconds each case runs untimed first: the first case of a run otherwise also pays for the
// clock rising and the pages of the first large allocations.
constexpr double kWarmUp = 0.3;

// Size, then threads: 1, or 0 for every usable core.
void Determinants(benchmark::internal::Benchmark* b) {
    b->ArgNames({"n", "threads"});
    for (const std::int64_t n : {1000, 2000})
        for (const std::int64_t threads : {1, 0})
            b->Args({n, threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(kWarmUp);
}

void Inverses(benchmark::internal::Benchmark* b) {
    b->ArgNames({"n", "threads"});
    for (const std::int64_t threads : {1, 0})
        b->Args({1000, threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(kWarmUp);
}

} // namespace

// Wall-clock time throughout: the threaded cases spend it on other threads than the caller.
BENCHMARK(BM_LuDeterminant)->Apply(Determinants);
BENCHMARK(BM_LuInverse)->Apply(Inverses);
#ifdef LUMETRA_BENCH_LAPACKE
BENCHMARK(BM_Dgetrf)->Apply(Determinants);
BENCHMARK(BM_DgetrfDgetri)->Apply(Inverses);
#endif

BENCHMARK_MAIN();
