#include "evaluate/kernels/ShareWork.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

// What one call costs beyond its work: items that do nothing, four per thread, so that every
// thread has some to take. range(0) threads, 0 for every usable core.
void BM_ShareWorkEmpty(benchmark::State& state) {
    unsigned threads = static_cast<unsigned>(state.range(0));
    if (threads == 0)
        threads = kernel::UsableCores();
    const std::size_t items = 4 * std::size_t{threads};
    const auto makeWorker = [] { return kernel::ItemWork([](std::size_t) {}); };
    for (auto _ : state)
        benchmark::DoNotOptimize(kernel::ShareWork(items, makeWorker, {}, threads));
    state.counters["threads"] = threads;
}

void Threads(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

} // namespace

// Wall-clock time: the calling thread spends much of a call waiting for the others.
BENCHMARK(BM_ShareWorkEmpty)->Apply(Threads);

BENCHMARK_MAIN();
