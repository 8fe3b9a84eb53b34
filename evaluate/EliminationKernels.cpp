#include "evaluate/EliminationKernels.h"

#include "evaluate/DoublePair.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Pair = DoublePair;

// dst[c] = dst[c] - f * src[c] for c from 0 to len - 1. The rows never overlap; the compiler
// does not vectorise this at -O2, so the lanes are spelled out.
void SubtractMultiple(double* __restrict dst, const double* __restrict src, double f,
                      std::int32_t len) {
    const Pair ff = {f, f};
    std::int32_t c = 0;
    for (; c + 4 <= len; c += 4) {
        const Pair a = LoadPair(dst + c) - ff * LoadPair(src + c);
        const Pair b = LoadPair(dst + c + 2) - ff * LoadPair(src + c + 2);
        StorePair(dst + c, a);
        StorePair(dst + c + 2, b);
    }
    for (; c < len; ++c)
        dst[c] = dst[c] - f * src[c];
}

} // namespace

void RotateBlockLeft(DoubleMatrix& w, std::int32_t n, std::int32_t k, std::int32_t times) {
    const std::int32_t p = n - k;
    const std::int32_t m = k + 1;
    times %= m;
    if (times == 0)
        return;
    for (std::int32_t i = p; i <= n; ++i) {
        double* row = w.rowData(i);
        std::rotate(row + p, row + p + times, row + n + 1);
    }
}

double EliminationDeterminant(DoubleMatrix& w, std::int32_t n, std::int32_t k) {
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

void CopyMinor(const DoubleMatrix& source, DoubleMatrix& minor, std::int32_t rows,
               std::int32_t cols, std::int32_t r0, std::int32_t c0) {
    assert(rows >= 2 && cols >= 2 && r0 >= 0 && r0 < rows && c0 >= 0 && c0 < cols);
    if (minor.rows() != rows - 1 || minor.cols() != cols - 1)
        minor.resize(rows - 1, cols - 1);
    const std::size_t left = static_cast<std::size_t>(c0);
    const std::size_t right = static_cast<std::size_t>(cols - 1 - c0);
    std::int32_t a = 0;
    for (std::int32_t i = 0; i < rows; ++i) {
        if (i == r0)
            continue;
        const double* from = source.rowData(i);
        double* to = minor.rowData(a++);
        std::memcpy(to, from, left * sizeof(double));
        std::memcpy(to + left, from + left + 1, right * sizeof(double));
    }
}

DoubleMatrix CofactorMatrix(const DoubleMatrix& a, DoubleMatrix& work) {
    const std::int32_t n = a.rows();
    assert(n >= 1 && a.cols() == n);
    DoubleMatrix c(n, n);
    // The minor of a 1 x 1 matrix is empty, and the empty determinant is 1.
    if (n == 1) {
        c(0, 0) = 1.0;
        return c;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            CopyMinor(a, work, n, n, i, j);
            const double m = EliminationDeterminant(work, n - 2, n - 2);
            const double s = (i + j) % 2 == 0 ? 1.0 : -1.0;
            c(i, j) = s * m;
        }
    }
    return c;
}

std::optional<DoubleMatrix> CofactorMatrixShared(const DoubleMatrix& a,
                                                 const KeepGoing& keepGoing) {
    const std::int32_t n = a.rows();
    assert(n >= 1 && a.cols() == n);
    // Below this size the whole loop takes well under a millisecond.
    constexpr std::int32_t kSharedFrom = 24;
    constexpr unsigned kMostThreads = 16;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = n < kSharedFrom ? 0u : std::min(cores, kMostThreads);
    if (keepGoing && !keepGoing(0.0))
        return std::nullopt;
    if (threads <= 1) {
        DoubleMatrix work;
        return CofactorMatrix(a, work);
    }

    DoubleMatrix c(n, n);
    const std::size_t total = static_cast<std::size_t>(n) * n;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    // Each cofactor is formed from its own copy of its minor exactly as in the plain loop;
    // only the order in which the cofactors are taken differs.
    const auto work = [&] {
        DoubleMatrix minor;
        for (;;) {
            if (stop.load(std::memory_order_relaxed))
                return;
            const std::size_t index = next.fetch_add(1, std::memory_order_relaxed);
            if (index >= total)
                return;
            const auto i = static_cast<std::int32_t>(index / n);
            const auto j = static_cast<std::int32_t>(index % n);
            CopyMinor(a, minor, n, n, i, j);
            const double m = EliminationDeterminant(minor, n - 2, n - 2);
            const double s = (i + j) % 2 == 0 ? 1.0 : -1.0;
            c(i, j) = s * m;
            if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == total) {
                const std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(work);
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (done.load(std::memory_order_acquire) < total) {
            finished.wait_for(lock, std::chrono::milliseconds(50));
            if (!keepGoing)
                continue;
            lock.unlock();
            const bool goOn =
                keepGoing(static_cast<double>(done.load(std::memory_order_acquire)) / total);
            lock.lock();
            if (!goOn) {
                stop = true;
                break;
            }
        }
    }
    for (std::thread& thread : pool)
        thread.join();
    if (stop)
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
