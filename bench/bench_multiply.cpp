#include "evaluate/DoubleMatrix.h"
#include "evaluate/kernels/Multiply.h"
#include "support/RandomMatrix.h"
#include "support/Reference.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

void SetCounters(benchmark::State& state, std::int64_t n) {
    state.counters["GFLOPS"] =
        benchmark::Counter(2.0 * n * n * n, benchmark::Counter::kIsIterationInvariantRate,
                           benchmark::Counter::kIs1000);
}

void BM_MultiplyKernel(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 1);
    const DoubleMatrix b = UniformMatrix(n, n, 2);
    for (auto _ : state) {
        DoubleMatrix r = kernel::Multiply(a, b);
        benchmark::DoNotOptimize(r.data());
    }
    SetCounters(state, n);
}

void BM_MultiplyPlain(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = UniformMatrix(n, n, 1);
    const DoubleMatrix b = UniformMatrix(n, n, 2);
    for (auto _ : state) {
        DoubleMatrix r = reference::Multiply(a, b);
        benchmark::DoNotOptimize(r.data());
    }
    SetCounters(state, n);
}

} // namespace

BENCHMARK(BM_MultiplyKernel)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiplyPlain)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
