#include "evaluate/kernels/Elimination.h"

#include "evaluate/kernels/CofactorChains.h"
#include "evaluate/kernels/EliminationSteps.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kernel {

double Determinant(DoubleMatrix& w, std::int32_t n, std::int32_t k) {
    assert(w.rows() == n + 1 && w.cols() == n + 1 && k >= 0 && k <= n);
    const std::int32_t first = n - k;
    BlockScratch scratch;
    return BlockDeterminant(ChosenRowKernels(true), w.rowData(first) + first, w.cols(), k + 1,
                            scratch);
}

DoubleMatrix Cofactors(const DoubleMatrix& a, DoubleMatrix& work) {
    const std::int32_t n = a.rows();
    assert(n >= 1 && a.cols() == n);
    DoubleMatrix c(n, n);
    // The minor of a 1 x 1 matrix is empty, and the empty determinant is 1.
    if (n == 1) {
        c(0, 0) = 1.0;
        return c;
    }
    const elimination::RowKernels kernels = ChosenRowKernels(true);
    BlockScratch scratch;
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            c(i, j) = CofactorFromCopy(kernels, a, work, scratch, i, j);
    return c;
}

namespace {

// The threads the cofactors of an n x n matrix take when the options leave it open.
unsigned CofactorThreads(std::int32_t n, unsigned asked) {
    // Beyond this many threads the cofactors of the largest matrices gain little more.
    constexpr unsigned kMostThreads = 16;
    // Updates one thread does in the time it takes to wake a helper of the pool and hand it
    // its first pieces (about 12 us, measured); work of u updates gains from about
    // sqrt(u / kStartCost) threads.
    constexpr double kStartCost = 5e4;
    if (asked != 0)
        return asked;
    // The minors' own eliminations, about n^5 / 30 updates, outweigh the chains' steps.
    const double x = n;
    const double updates = x * x * x * x * x / 30.0;
    const auto worth = static_cast<unsigned>(std::sqrt(updates / kStartCost));
    return std::clamp(worth, 1u, std::min(UsableCores(), kMostThreads));
}

} // namespace

std::optional<DoubleMatrix> CofactorsShared(const DoubleMatrix& a, const KeepGoing& keepGoing) {
    return CofactorsShared(a, keepGoing, CofactorOptions{});
}

std::uint64_t CofactorsWorkingBytes(std::int32_t n) {
    return n < 2 ? 0 : ChainsWorkingBytes(n, CofactorThreads(n, 0));
}

std::optional<DoubleMatrix> CofactorsShared(const DoubleMatrix& a, const KeepGoing& keepGoing,
                                            const CofactorOptions& options) {
    const std::int32_t n = a.rows();
    assert(n >= 1 && a.cols() == n);
    const unsigned threads = CofactorThreads(n, options.threads);
    if (n == 1) {
        // The minor of a 1 x 1 matrix is empty, and the empty determinant is 1.
        DoubleMatrix c(1, 1, 1.0);
        return keepGoing && !(keepGoing(0.0) && keepGoing(1.0)) ? std::nullopt
                                                                : std::optional(std::move(c));
    }
    return CofactorsByChains(a, keepGoing, threads, options);
}

DoubleMatrix AdjointFromCofactors(const DoubleMatrix& cofactors) {
    const std::int32_t n = cofactors.rows();
    DoubleMatrix adjoint(n, n);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            adjoint(i, j) = cofactors(j, i);
    return adjoint;
}

DoubleMatrix InverseFromCofactors(const DoubleMatrix& cofactors, double d) {
    const std::int32_t n = cofactors.rows();
    DoubleMatrix inverse(n, n);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            inverse(i, j) = cofactors(j, i) / d;
    return inverse;
}

} // namespace kernel
