#include "evaluate/work/ShareWork.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <thread>

namespace {

unsigned ThreadsOf(const benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    return threads == 0 ? kernel::UsableCores() : threads;
}

// Items that do nothing, four per thread, so that every thread has some to take.
bool EmptyCall(unsigned threads) {
    const auto makeWorker = [] { return kernel::ItemWork([](std::size_t) {}); };
    return kernel::ShareWork(4 * std::size_t{threads}, makeWorker, {}, threads);
}

// What one call costs beyond its work. range(0) threads, 0 for every usable core.
void BM_ShareWorkEmpty(benchmark::State& state) {
    const unsigned threads = ThreadsOf(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(EmptyCall(threads));
    state.counters["threads"] = threads;
}

// The same call made from a thread started for it and joined after, as an operation's long
// part runs away from the window: the whole way from the window to the cores and back.
void BM_ShareWorkOnNewWorker(benchmark::State& state) {
    const unsigned threads = ThreadsOf(state);
    for (auto _ : state) {
        bool done = false;
        std::thread worker([&] { done = EmptyCall(threads); });
        worker.join();
        benchmark::DoNotOptimize(done);
    }
    state.counters["threads"] = threads;
}

// Two threads calling at once: one has the pool, the other does its items alone.
void BM_ShareWorkTwoCallers(benchmark::State& state) {
    const unsigned threads = ThreadsOf(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(EmptyCall(threads));
    state.counters["threads"] = benchmark::Counter(threads, benchmark::Counter::kAvgThreads);
}

void Threads(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

} // namespace

// Wall-clock time: the calling thread spends much of a call waiting for the others.
BENCHMARK(BM_ShareWorkEmpty)->Apply(Threads);
BENCHMARK(BM_ShareWorkOnNewWorker)->Apply(Threads);
BENCHMARK(BM_ShareWorkTwoCallers)->Arg(0)->Threads(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
