#include "evaluate/DoubleMatrix.h"
#include "evaluate/kernels/Cpu.h"
#include "evaluate/kernels/Multiply.h"
#include "evaluate/work/ShareWork.h"
#include "support/RandomMatrix.h"
#include "support/Reference.h"

#include <benchmark/benchmark.h>

#ifdef LUMETRA_BENCH_OPENBLAS
#include <cblas.h>
#endif

#include <cstdint>

namespace {

void SetCounters(benchmark::State& state, std::int64_t n, unsigned threads) {
    state.counters["GFLOPS"] =
        benchmark::Counter(2.0 * n * n * n, benchmark::Counter::kIsIterationInvariantRate,
                           benchmark::Counter::kIs1000);
    state.counters["threads"] = threads;
}

// The kernel with the given options; all usable cores when threads is 0, unless the kernel is
// to choose.
void MultiplyWith(benchmark::State& state, kernel::MultiplyOptions options,
                  bool kernelChooses = false) {
    if (options.avx2 && !kernel::HasAvx2()) {
        state.SkipWithError("this CPU has no AVX2");
        return;
    }
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 1);
    const DoubleMatrix b = UniformMatrix(n, n, 2);
    if (options.threads == 0 && !kernelChooses)
        options.threads = kernel::UsableCores();
    for (auto _ : state) {
        DoubleMatrix r = kernel::Multiply(a, b, options);
        benchmark::DoNotOptimize(r.data());
    }
    SetCounters(state, n, options.threads);
}

void BM_MultiplyKernel(benchmark::State& state) {
    MultiplyWith(state, {.threads = 0, .avx2 = true});
}

// As many threads as the kernel finds worth starting for the size.
void BM_MultiplyKernelChooses(benchmark::State& state) {
    MultiplyWith(state, {.threads = 0, .avx2 = true}, true);
}

void BM_MultiplyKernel1Thread(benchmark::State& state) {
    MultiplyWith(state, {.threads = 1, .avx2 = true});
}

void BM_MultiplySse2(benchmark::State& state) {
    MultiplyWith(state, {.threads = 0, .avx2 = false});
}

void BM_MultiplySse21Thread(benchmark::State& state) {
    MultiplyWith(state, {.threads = 1, .avx2 = false});
}

void BM_MultiplyPlain(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 1);
    const DoubleMatrix b = UniformMatrix(n, n, 2);
    for (auto _ : state) {
        DoubleMatrix r = reference::Multiply(a, b);
        benchmark::DoNotOptimize(r.data());
    }
    SetCounters(state, n, 1);
}

#ifdef LUMETRA_BENCH_OPENBLAS
// OpenBLAS's dgemm into a fresh R, as the kernel returns one; its own rounding and order (with
// fused multiply-adds), so a yardstick of speed only.
void OpenBlasWith(benchmark::State& state, unsigned threads) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 1);
    const DoubleMatrix b = UniformMatrix(n, n, 2);
    openblas_set_num_threads(static_cast<int>(threads));
    for (auto _ : state) {
        DoubleMatrix r(n, n);
        cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a.data(), n, b.data(),
                    n, 0.0, r.data(), n);
        benchmark::DoNotOptimize(r.data());
    }
    SetCounters(state, n, threads);
}

void BM_OpenBlas1Thread(benchmark::State& state) {
    OpenBlasWith(state, 1);
}

void BM_OpenBlas(benchmark::State& state) {
    OpenBlasWith(state, kernel::UsableCores());
}
#endif

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100)
        ->Arg(300)
        ->Arg(500)
        ->Arg(1000)
        ->Arg(2000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

// Wall-clock time throughout: the threaded cases spend it on other threads than the caller.
BENCHMARK(BM_MultiplyKernel)->Apply(Sizes);
BENCHMARK(BM_MultiplyKernelChooses)->Apply(Sizes);
BENCHMARK(BM_MultiplyKernel1Thread)->Apply(Sizes);
BENCHMARK(BM_MultiplySse2)->Apply(Sizes);
BENCHMARK(BM_MultiplySse21Thread)->Apply(Sizes);
// The plain loops take seconds at 1000 already; 2000 would take minutes.
BENCHMARK(BM_MultiplyPlain)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef LUMETRA_BENCH_OPENBLAS
// After the kernel's cases, so that OpenBLAS's waiting threads cannot slow them.
BENCHMARK(BM_OpenBlas1Thread)->Apply(Sizes);
BENCHMARK(BM_OpenBlas)->Apply(Sizes);
#endif

BENCHMARK_MAIN();
