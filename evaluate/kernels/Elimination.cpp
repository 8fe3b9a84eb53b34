#include "evaluate/kernels/Elimination.h"

#include "evaluate/kernels/Lanes.h"
#include "evaluate/kernels/Layout.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

namespace kernel {
namespace {

// dst[c] = dst[c] - f * src[c] for c from 0 to len - 1. The rows never overlap; the compiler
// does not vectorise this at -O2, so the lanes are spelled out.
void SubtractMultiple(double* __restrict dst, const double* __restrict src, double f,
                      std::int32_t len) {
    const DoublePair ff = Broadcast(f);
    std::int32_t c = 0;
    for (; c + 4 <= len; c += 4) {
        const DoublePair a = LoadPair(dst + c) - ff * LoadPair(src + c);
        const DoublePair b = LoadPair(dst + c + 2) - ff * LoadPair(src + c + 2);
        StorePair(dst + c, a);
        StorePair(dst + c + 2, b);
    }
    for (; c < len; ++c)
        dst[c] = dst[c] - f * src[c];
}

// The cofactor (i, j) of a square matrix of n >= 2 rows, its minor formed in `minor`.
double Cofactor(const DoubleMatrix& a, DoubleMatrix& minor, std::int32_t i, std::int32_t j) {
    const std::int32_t n = a.rows();
    CopyMinor(a, minor, n, n, i, j);
    const double m = Determinant(minor, n - 2, n - 2);
    const double s = (i + j) % 2 == 0 ? 1.0 : -1.0;
    return s * m;
}

} // namespace

double Determinant(DoubleMatrix& w, std::int32_t n, std::int32_t k) {
    assert(w.rows() == n + 1 && w.cols() == n + 1 && k >= 0 && k <= n);
    const std::int32_t first = n - k;
    // flipped[p - first]: the rotations of step p changed the sign of its block.
    std::vector<unsigned char> flipped(static_cast<std::size_t>(k), 0);
    // The step whose block is singular, or n when every step found a pivot.
    std::int32_t last = n;
    bool singularBlock = false;
    for (std::int32_t p = first; p < n; ++p) {
        double* pivotRow = w.rowData(p);
        if (pivotRow[p] == 0.0) {
            // After r single rotations the pivot is the row's element r columns on, so the
            // first nonzero one fixes r and the block is rotated r places at once.
            const std::int32_t m = n - p + 1;
            std::int32_t r = 1;
            while (r < m && pivotRow[p + r] == 0.0)
                ++r;
            if (r == m) {
                singularBlock = true;
                last = p;
                break;
            }
            RotateBlockLeft(w, n, n - p, r);
            // A cyclic shift of m columns has the sign (-1)^(m - 1).
            flipped[static_cast<std::size_t>(p - first)] = (r % 2 == 1) && (m % 2 == 0);
        }
        const double pivot = pivotRow[p];
        const double* src = pivotRow + p;
        const std::int32_t len = n - p + 1;
        for (std::int32_t j = p + 1; j <= n; ++j) {
            double* dst = w.rowData(j) + p;
            const double f = dst[0] / pivot;
            SubtractMultiple(dst, src, f, len);
        }
    }
    double d = singularBlock ? 0.0 : w(n, n);
    for (std::int32_t p = last - 1; p >= first; --p) {
        d = w(p, p) * d;
        if (flipped[static_cast<std::size_t>(p - first)])
            d = -d;
    }
    return d;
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
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            c(i, j) = Cofactor(a, work, i, j);
    return c;
}

std::optional<DoubleMatrix> CofactorsShared(const DoubleMatrix& a, const KeepGoing& keepGoing) {
    const std::int32_t n = a.rows();
    assert(n >= 1 && a.cols() == n);
    // Below this size the whole loop takes well under a millisecond.
    constexpr std::int32_t kSharedFrom = 24;
    // Beyond this many threads the cofactors of the largest matrices gain little more.
    constexpr unsigned kMostThreads = 16;
    const unsigned threads = n < kSharedFrom ? 1u : std::min(UsableCores(), kMostThreads);
    DoubleMatrix c(n, n);
    if (n == 1) {
        c(0, 0) = 1.0;
        return keepGoing && !keepGoing(0.0) ? std::nullopt : std::optional(std::move(c));
    }
    // Each cofactor is formed from its own copy of its minor exactly as in the plain loop;
    // only the order in which the cofactors are taken differs.
    const auto makeWorker = [&]() -> ItemWork {
        return [&a, &c, n, minor = DoubleMatrix()](std::size_t item) mutable {
            const auto i = static_cast<std::int32_t>(item / static_cast<std::size_t>(n));
            const auto j = static_cast<std::int32_t>(item % static_cast<std::size_t>(n));
            c(i, j) = Cofactor(a, minor, i, j);
        };
    };
    const std::size_t items = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    if (!ShareWork(items, makeWorker, keepGoing, threads))
        return std::nullopt;
    return c;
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
