/*
 * Factors, inverts and multiplies matrices of doubles with plain loops in a fixed order of
 * operations. LuFactor stores both factors in one matrix, the multipliers below the diagonal and
 * the upper factor on and above it, with the exchanges of each step and the rank. The other Lu
 * functions read that result; inverse and adjoint are first found for the permuted matrix and then
 * put in order by Unpermute. LuInverse divides by every pivot and so needs full rank, while
 * LuDeterminant and LuAdjoint look at the rank first.
 */
#include "support/Reference.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace reference {
namespace {

// The product of the first `count` pivots, with no sign.
double PivotProduct(const DoubleMatrix& lu, std::int32_t count) {
    // Fraction and exponent are kept apart so that no partial product overflows or underflows:
    // pivots 1e200, 1e200 and 1e-300 give about 1e100, though the first two alone exceed a double.
    double fraction = 1.0;
    std::int64_t exponent = 0;
    for (std::int32_t p = 0; p < count; ++p) {
        int e = 0;
        const double pivot = std::frexp(lu(p, p), &e);
        exponent += e;
        fraction = std::frexp(fraction * pivot, &e);
        exponent += e;
    }
    // The clamp makes the exponent fit an int; its bounds lie far outside the double's range, so
    // ldexp still gives infinity or zero there.
    return std::ldexp(fraction,
                      static_cast<int>(std::clamp<std::int64_t>(exponent, -1 << 20, 1 << 20)));
}

bool OddExchanges(const kernel::Lu& lu) {
    bool odd = false;
    for (std::size_t p = 0; p < lu.rowSwaps.size(); ++p) {
        // A step that names its own index exchanged nothing; each real exchange flips the sign of
        // the determinant.
        if (lu.rowSwaps[p] != static_cast<std::int32_t>(p))
            odd = !odd;
        if (lu.columnSwaps[p] != static_cast<std::int32_t>(p))
            odd = !odd;
    }
    return odd;
}

// M becomes Q M P: the column exchanges of P and the row exchanges of Q, last step first.
void Unpermute(DoubleMatrix& m, const kernel::Lu& lu) {
    const std::int32_t n = m.rows();
    // The row exchanges of the factorisation act on columns here and its column exchanges on rows,
    // because inverting a product reverses its sides. Going from the last step to the first
    // matters, as later exchanges may move lines that earlier ones moved.
    for (std::int32_t p = n - 1; p >= 0; --p) {
        const std::int32_t r = lu.rowSwaps[static_cast<std::size_t>(p)];
        for (std::int32_t i = 0; i < n; ++i)
            std::swap(m(i, p), m(i, r));
    }
    for (std::int32_t p = n - 1; p >= 0; --p) {
        const std::int32_t c = lu.columnSwaps[static_cast<std::size_t>(p)];
        for (std::int32_t j = 0; j < n; ++j)
            std::swap(m(p, j), m(c, j));
    }
}

} // namespace

kernel::Lu LuFactor(DoubleMatrix a) {
    const std::int32_t n = a.rows();
    kernel::Lu out;
    out.rowSwaps.resize(static_cast<std::size_t>(n));
    out.columnSwaps.resize(static_cast<std::size_t>(n));
    for (std::int32_t p = 0; p < n; ++p) {
        out.rowSwaps[static_cast<std::size_t>(p)] = p;
        out.columnSwaps[static_cast<std::size_t>(p)] = p;
    }
    out.rank = n;
    DoubleMatrix& w = a;
    const auto zeroFrom = [&](std::int32_t c, std::int32_t p) {
        for (std::int32_t i = p; i < n; ++i)
            if (w(i, c) != 0.0)
                return false;
        return true;
    };
    for (std::int32_t p = 0; p < n; ++p) {
        // Columns are exchanged only to get past one that is zero from row p down. If none is
        // left, the remaining block is all zero and p is the rank.
        std::int32_t c = p;
        while (c < n && zeroFrom(c, p))
            ++c;
        if (c == n) {
            out.rank = p;
            break;
        }
        if (c != p) {
            for (std::int32_t i = 0; i < n; ++i)
                std::swap(w(i, p), w(i, c));
            out.columnSwaps[static_cast<std::size_t>(p)] = c;
        }
        std::int32_t r = p;
        double largest = std::fabs(w(p, p));
        // The strict comparison keeps the uppermost row among equals.
        for (std::int32_t i = p + 1; i < n; ++i)
            if (std::fabs(w(i, p)) > largest) {
                largest = std::fabs(w(i, p));
                r = i;
            }
        if (r != p) {
            // Whole rows change places, so the multipliers already stored on the left stay with
            // their rows.
            for (std::int32_t j = 0; j < n; ++j)
                std::swap(w(p, j), w(r, j));
            out.rowSwaps[static_cast<std::size_t>(p)] = r;
        }
        // The multiplier takes the place of the entry it eliminates. For 1 2 | 3 4 the rows are
        // exchanged, f is 1/3, and the second pivot is 2 - 4/3 = 2/3.
        for (std::int32_t i = p + 1; i < n; ++i) {
            const double f = w(i, p) / w(p, p);
            w(i, p) = f;
            for (std::int32_t j = p + 1; j < n; ++j)
                w(i, j) = w(i, j) - f * w(p, j);
        }
    }
    out.lu = std::move(a);
    return out;
}

double LuDeterminant(const kernel::Lu& lu) {
    const std::int32_t n = lu.lu.rows();
    if (lu.rank < n)
        return 0.0;
    const double d = PivotProduct(lu.lu, n);
    return OddExchanges(lu) ? -d : d;
}

DoubleMatrix LuInverse(const kernel::Lu& lu) {
    const DoubleMatrix& f = lu.lu;
    const std::int32_t n = f.rows();
    DoubleMatrix x(n, n);
    for (std::int32_t i = 0; i < n; ++i)
        x(i, i) = 1.0;
    // Forward substitution on the identity. Row q is still zero right of column q, so j can stop
    // there.
    for (std::int32_t q = 0; q < n; ++q)
        for (std::int32_t i = q + 1; i < n; ++i)
            for (std::int32_t j = 0; j <= q; ++j)
                x(i, j) = x(i, j) - f(i, q) * x(q, j);
    // Back substitution from the last row up; row q must be divided by its pivot before the rows
    // above subtract it.
    for (std::int32_t q = n - 1; q >= 0; --q) {
        for (std::int32_t j = 0; j < n; ++j)
            x(q, j) = x(q, j) / f(q, q);
        for (std::int32_t i = 0; i < q; ++i)
            for (std::int32_t j = 0; j < n; ++j)
                x(i, j) = x(i, j) - f(i, q) * x(q, j);
    }
    Unpermute(x, lu);
    return x;
}

DoubleMatrix LuAdjoint(const kernel::Lu& lu) {
    const DoubleMatrix& f = lu.lu;
    const std::int32_t n = f.rows();
    if (n == 1)
        return DoubleMatrix(1, 1, 1.0);
    if (lu.rank == n) {
        const double d = reference::LuDeterminant(lu);
        DoubleMatrix x = reference::LuInverse(lu);
        for (std::int32_t i = 0; i < n; ++i)
            for (std::int32_t j = 0; j < n; ++j)
                x(i, j) = d * x(i, j);
        return x;
    }
    DoubleMatrix adjoint(n, n);
    // Below rank n - 1 every minor of that size is zero, and so is the adjoint.
    if (lu.rank < n - 1)
        return adjoint;
    // At rank n - 1 the last pivot is zero, and the adjoint of the factored matrix is a column z
    // times a row w. The upper factor takes z to zero, and w is the last row of the inverse of the
    // lower one.
    const std::int32_t last = n - 1;
    const double d1 = PivotProduct(f, last);
    std::vector<double> y(static_cast<std::size_t>(last));
    for (std::int32_t i = 0; i < last; ++i)
        y[static_cast<std::size_t>(i)] = f(i, last);
    // Solves the leading block of the upper factor for its last column; y scaled by -d1, with d1
    // below it, makes z.
    for (std::int32_t q = last - 1; q >= 0; --q) {
        y[static_cast<std::size_t>(q)] = y[static_cast<std::size_t>(q)] / f(q, q);
        for (std::int32_t i = 0; i < q; ++i)
            y[static_cast<std::size_t>(i)] =
                y[static_cast<std::size_t>(i)] - f(i, q) * y[static_cast<std::size_t>(q)];
    }
    std::vector<double> z(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < last; ++i)
        z[static_cast<std::size_t>(i)] = -(d1 * y[static_cast<std::size_t>(i)]);
    z[static_cast<std::size_t>(last)] = d1;
    std::vector<double> w(static_cast<std::size_t>(n), 0.0);
    w[static_cast<std::size_t>(last)] = 1.0;
    for (std::int32_t j = last - 1; j >= 0; --j)
        for (std::int32_t k = last; k > j; --k)
            w[static_cast<std::size_t>(j)] =
                w[static_cast<std::size_t>(j)] - f(k, j) * w[static_cast<std::size_t>(k)];
    // The adjoint of the permuted matrix differs from that of the original by this sign as well as
    // by the order. For 1 2 | 2 4, z is (-4, 2), w is (-0.5, 1) and one exchange was made, so the
    // result is 4 -2 | -2 1.
    const bool odd = OddExchanges(lu);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j) {
            const double v = z[static_cast<std::size_t>(i)] * w[static_cast<std::size_t>(j)];
            adjoint(i, j) = odd ? -v : v;
        }
    Unpermute(adjoint, lu);
    return adjoint;
}

DoubleMatrix Multiply(const DoubleMatrix& a, const DoubleMatrix& b) {
    DoubleMatrix r(a.rows(), b.cols());
    for (std::int32_t i = 0; i < a.rows(); ++i)
        for (std::int32_t j = 0; j < b.cols(); ++j) {
            r(i, j) = +0.0;
            // The terms are added with k rising, and as each addition rounds, another order could
            // change the last bits. b needs as many rows as a has columns.
            for (std::int32_t k = 0; k < a.cols(); ++k)
                r(i, j) = a(i, k) * b(k, j) + r(i, j);
        }
    return r;
}

} // namespace reference
