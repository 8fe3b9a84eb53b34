// The exact determinant, inverse and adjoint on FLINT, and the sweep that calibrates their cost
// model: each run reports the model's prediction beside the time it took.
#include "evaluate/exact/DecimalData.h"
#include "evaluate/exact/Exact.h"
#include "evaluate/grid/MemoryGrid.h"
#include "support/ExactReference.h"
#include "support/GridText.h"

#include <benchmark/benchmark.h>
#include <flint/flint.h>
#include <flint/fmpz_mat.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

// The kinds of entries: 1-digit integers, 3-digit decimals (x.xx), 15-digit decimals.
struct Kind {
    int digits;
    int fractionDigits;
};
constexpr Kind kKinds[] = {{1, 0}, {3, 2}, {15, 14}};

// A random n x n matrix of the kind; `singular` repeats the sum of rows 0 and 1 in the last row.
exact::DecimalMatrix Matrix(std::int32_t n, int kind, bool singular = false) {
    RandomEngine engine(1000 + static_cast<std::uint64_t>(n) * 7 +
                        static_cast<std::uint64_t>(kind));
    std::vector<DecimalEntry> entries =
        RandomDecimals(n, kKinds[kind].digits, kKinds[kind].fractionDigits, engine);
    if (singular && n >= 3)
        for (std::int32_t j = 0; j < n; ++j)
            entries[static_cast<std::size_t>(n - 1) * n + j].mantissa =
                entries[static_cast<std::size_t>(j)].mantissa +
                entries[static_cast<std::size_t>(n) + j].mantissa;
    MemoryGrid grid(n, n);
    Load(grid, DecimalGrid(n, entries));
    auto matrix = exact::ReadDecimals(grid, {});
    if (!matrix)
        throw std::runtime_error("the exact path refused the benchmark's matrix");
    return std::move(*matrix);
}

void Run(benchmark::State& state, exact::Operation operation, bool singular) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const exact::DecimalMatrix a = Matrix(n, kind, singular);
    for (auto _ : state) {
        exact::Result result;
        switch (operation) {
        case exact::Operation::Determinant:
            result = exact::Determinant(a, {});
            break;
        case exact::Operation::Inverse:
            result = exact::Inverse(a, {});
            break;
        case exact::Operation::Adjoint:
            result = exact::Adjoint(a, {});
            break;
        }
        benchmark::DoNotOptimize(result.values.data());
    }
    state.counters["predicted_s"] = exact::PredictedSeconds(operation, a);
    state.counters["entry_bits"] = static_cast<double>(a.entryBits());
    state.counters["hadamard_bits"] = static_cast<double>(a.hadamardBits());
    state.counters["flint_threads"] = flint_get_num_threads();
}

void BM_ExactDeterminant(benchmark::State& state) {
    Run(state, exact::Operation::Determinant, false);
}
void BM_ExactInverse(benchmark::State& state) {
    Run(state, exact::Operation::Inverse, false);
}
void BM_ExactAdjoint(benchmark::State& state) {
    Run(state, exact::Operation::Adjoint, false);
}
// Rank n - 1: two null spaces and one cofactor in place of the inverse.
void BM_ExactAdjointSingular(benchmark::State& state) {
    Run(state, exact::Operation::Adjoint, true);
}

// FLINT's solve against the identity (Dixon's p-adic lifting beyond 15 x 15), beside
// fmpz_mat_inv's fraction-free elimination, to weigh the two.
void BM_FlintSolveIdentity(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const exact::DecimalMatrix a = Matrix(n, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        exact::IntegerMatrix identity(n, n);
        exact::IntegerMatrix x(n, n);
        exact::Integer den;
        fmpz_mat_one(identity.get());
        benchmark::DoNotOptimize(
            fmpz_mat_solve(x.get(), den.get(), a.data().b.get(), identity.get()));
    }
}

// The largest n the budget admits for the operation on matrices of the kind.
std::int32_t BudgetEdge(exact::Operation operation, int kind) {
    std::int32_t low = 1;
    std::int32_t high = 2000;
    while (high - low > 1) {
        const std::int32_t mid = (low + high) / 2;
        auto grid = MemoryGrid(mid, mid);
        RandomEngine engine(1000 + static_cast<std::uint64_t>(mid) * 7 +
                            static_cast<std::uint64_t>(kind));
        Load(grid, DecimalGrid(mid, RandomDecimals(mid, kKinds[kind].digits,
                                                   kKinds[kind].fractionDigits, engine)));
        const auto a = exact::ReadDecimals(grid, {});
        (a && exact::WithinBudget(operation, *a) ? low : high) = mid;
    }
    return low;
}

// The operation on the largest matrix of the kind that the budget admits: what the user waits
// for at the edge, beside the prediction (0.3 s at most).
void BM_AtBudgetEdge(benchmark::State& state) {
    const auto operation = static_cast<exact::Operation>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const std::int32_t n = BudgetEdge(operation, kind);
    const exact::DecimalMatrix a = Matrix(n, kind);
    for (auto _ : state) {
        exact::Result result;
        switch (operation) {
        case exact::Operation::Determinant:
            result = exact::Determinant(a, {});
            break;
        case exact::Operation::Inverse:
            result = exact::Inverse(a, {});
            break;
        case exact::Operation::Adjoint:
            result = exact::Adjoint(a, {});
            break;
        }
        benchmark::DoNotOptimize(result.values.data());
    }
    state.counters["n"] = n;
    state.counters["predicted_s"] = exact::PredictedSeconds(operation, a);
}

void Headline(benchmark::internal::Benchmark* b, std::initializer_list<std::int64_t> sizes) {
    for (std::int64_t n : sizes)
        for (std::int64_t kind : {0, 2})
            b->Args({n, kind});
}

void Sweep(benchmark::internal::Benchmark* b, std::initializer_list<std::int64_t> sizes) {
    for (std::int64_t n : sizes)
        for (std::int64_t kind : {0, 1, 2})
            b->Args({n, kind});
}

} // namespace

// Arguments: n, then the kind of entries (0: 1-digit integers, 1: 3-digit, 2: 15-digit decimals).
BENCHMARK(BM_ExactDeterminant)
    ->Apply([](auto* b) { Headline(b, {100}); }) -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactInverse)->Apply([](auto* b) {
                              Headline(b, {50, 100});
                          }) -> Unit(benchmark::kMillisecond);

// The calibration sweep.
BENCHMARK(BM_ExactDeterminant)
    ->Name("Sweep/Determinant")
    ->Apply([](auto* b) {
        Sweep(b, {25, 50, 150, 200, 260, 300, 380, 420, 500});
    }) -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactInverse)
    ->Name("Sweep/Inverse")
    ->Apply([](auto* b) {
        Sweep(b, {10, 20, 30, 55, 70, 95, 115, 150});
    }) -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactAdjoint)->Name("Sweep/Adjoint")->Apply([](auto* b) {
                                                     Sweep(b, {20, 50, 100});
                                                 }) -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactAdjointSingular)
    ->Name("Sweep/AdjointSingular")
    ->Apply([](auto* b) {
        Sweep(b, {20, 50, 100});
    }) -> Unit(benchmark::kMillisecond);
// Arguments: the operation (0 determinant, 1 inverse, 2 adjoint), then the kind of entries.
BENCHMARK(BM_AtBudgetEdge)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlintSolveIdentity)->Apply([](auto* b) {
                                    Sweep(b, {50, 100});
                                }) -> Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
