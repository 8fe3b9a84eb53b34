#include "evaluate/DoubleMatrix.h"
#include "evaluate/kernels/Multiply.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace {

DoubleMatrix RandomMatrix(std::int32_t rows, std::int32_t cols, std::uint64_t seed) {
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    DoubleMatrix m(rows, cols);
    for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = 0; j < cols; ++j)
            m(i, j) = value(engine);
    return m;
}

// The product as the sequential algorithm states it: element by element, k ascending.
DoubleMatrix MultiplyPlain(const DoubleMatrix& a, const DoubleMatrix& b) {
    DoubleMatrix r(a.rows(), b.cols());
    for (std::int32_t i = 0; i < a.rows(); ++i)
        for (std::int32_t j = 0; j < b.cols(); ++j) {
            r(i, j) = +0.0;
            for (std::int32_t k = 0; k < a.cols(); ++k)
                r(i, j) = a(i, k) * b(k, j) + r(i, j);
        }
    return r;
}

void SetCounters(benchmark::State& state, std::int64_t n) {
    state.counters["GFLOPS"] =
        benchmark::Counter(2.0 * n * n * n, benchmark::Counter::kIsIterationInvariantRate,
                           benchmark::Counter::kIs1000);
}

void BM_MultiplyKernel(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = RandomMatrix(n, n, 1);
    const DoubleMatrix b = RandomMatrix(n, n, 2);
    for (auto _ : state) {
        DoubleMatrix r = kernel::Multiply(a, b);
        benchmark::DoNotOptimize(r.data());
    }
    SetCounters(state, n);
}

void BM_MultiplyPlain(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const DoubleMatrix a = RandomMatrix(n, n, 1);
    const DoubleMatrix b = RandomMatrix(n, n, 2);
    for (auto _ : state) {
        DoubleMatrix r = MultiplyPlain(a, b);
        benchmark::DoNotOptimize(r.data());
    }
    SetCounters(state, n);
}

} // namespace

BENCHMARK(BM_MultiplyKernel)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiplyPlain)->Arg(200)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
