/*
 * Turns decimal entries, each a whole mantissa with a power of ten, into cell texts and into exact
 * rationals, so that one list of entries can fill a grid and also the matrix its results are
 * compared with. Determinant, inverse and adjoint are computed on FLINT integers and rationals
 * without rounding; only the last step, Rounded with MpfrNearest, goes to doubles. Determinant and
 * adjoint share a path: MinorDeterminant clears the denominators row by row, then
 * BareissDeterminant eliminates on the integers. The inverse eliminates on the rationals
 * themselves.
 */
#include "support/ExactReference.h"

#include <flint/fmpz_vec.h>
#include <gmp.h>
#include <mpfr.h>

#include <cstdlib>
#include <random>
#include <utility>

std::string DecimalText(const DecimalEntry& entry, const NumberFormat& format) {
    const std::string sep = format.decimalSeparator.empty() ? "." : format.decimalSeparator;
    const bool negative = entry.mantissa < 0;
    // Negated as unsigned, because the lowest 64-bit mantissa has no positive counterpart in the
    // signed type.
    std::string digits = std::to_string(negative ? -static_cast<std::uint64_t>(entry.mantissa)
                                                 : static_cast<std::uint64_t>(entry.mantissa));
    std::string text = negative ? "-" : "";
    if (entry.exponent > 5 || entry.exponent < -20)
        return text + digits + "E" + std::to_string(entry.exponent);
    if (entry.exponent >= 0)
        return text + digits + std::string(static_cast<std::size_t>(entry.exponent), '0');
    const std::size_t fraction = static_cast<std::size_t>(-entry.exponent);
    // Zeros in front leave at least one digit before the separator: mantissa 7 with exponent -3
    // becomes "0007", and the separator goes in at 4 - 3 = 1, giving "0.007".
    if (digits.size() <= fraction)
        digits.insert(0, fraction - digits.size() + 1, '0');
    digits.insert(digits.size() - fraction, sep);
    return text + digits;
}

std::vector<DecimalEntry> RandomDecimals(std::int32_t n, int digits, int fractionDigits,
                                         RandomEngine& engine) {
    // Becomes 10^digits, which must fit in 64 signed bits, so digits may be 18 at most. Two digits
    // give 100 and mantissas from -99 to 99.
    std::int64_t top = 1;
    for (int k = 0; k < digits; ++k)
        top *= 10;
    std::uniform_int_distribution<std::int64_t> mantissa(-(top - 1), top - 1);
    std::vector<DecimalEntry> entries(static_cast<std::size_t>(n) * n);
    for (DecimalEntry& e : entries)
        e = {mantissa(engine), -fractionDigits};
    return entries;
}

Grid DecimalGrid(std::int32_t n, const std::vector<DecimalEntry>& entries,
                 const NumberFormat& format) {
    Grid grid{n, n, {}};
    grid.texts.reserve(entries.size());
    for (const DecimalEntry& e : entries)
        grid.texts.push_back(DecimalText(e, format));
    return grid;
}

RationalMatrix::RationalMatrix(std::int32_t n) : n_(n), entries_(static_cast<std::size_t>(n) * n) {
    for (fmpq& x : entries_)
        fmpq_init(&x);
}

RationalMatrix::RationalMatrix(std::int32_t n, const std::vector<DecimalEntry>& entries)
    : RationalMatrix(n) {
    fmpz_t power;
    fmpz_init(power);
    // The delegated constructor has set every entry to 0/1, so one side of the fraction can be
    // left as it is. The list must hold at least n x n entries.
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        const DecimalEntry& e = entries[k];
        fmpz_set_ui(power, 10);
        fmpz_pow_ui(power, power, static_cast<ulong>(std::abs(e.exponent)));
        fmpz_set_si(fmpq_numref(&entries_[k]), e.mantissa);
        if (e.exponent >= 0)
            fmpz_mul(fmpq_numref(&entries_[k]), fmpq_numref(&entries_[k]), power);
        else
            fmpz_set(fmpq_denref(&entries_[k]), power);
        // FLINT's rational functions expect lowest terms: mantissa -125 with exponent -1 is stored
        // as -125/10 and becomes -25/2 here.
        fmpq_canonicalise(&entries_[k]);
    }
    fmpz_clear(power);
}

RationalMatrix::~RationalMatrix() {
    for (fmpq& x : entries_)
        fmpq_clear(&x);
}

std::optional<double> MpfrNearest(const fmpq_t value) {
    // The exponent range is a setting that MPFR applies to other calculations too, so it is kept
    // here and put back before the return.
    const mpfr_exp_t emin = mpfr_get_emin();
    const mpfr_exp_t emax = mpfr_get_emax();
    // MPFR's significands lie in [1/2, 1): the double's range is 2^-1074 .. 2^1024.
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpq_t q;
    mpq_init(q);
    fmpq_get_mpq(q, value);
    mpfr_t x;
    mpfr_init2(x, 53);
    // The ternary value says on which side of q the rounded x lies. mpfr_subnormalize needs it to
    // cut a subnormal to fewer bits as if q had been rounded just once.
    int ternary = mpfr_set_q(x, q, MPFR_RNDN);
    ternary = mpfr_subnormalize(x, ternary, MPFR_RNDN);
    std::optional<double> result;
    // Asked of the exact value, because x is also zero when a tiny value rounds away: 2^-1075 lies
    // halfway between 0 and the smallest double and goes to 0, which gives no result.
    const bool zero = fmpq_is_zero(value);
    if (zero)
        result = 0.0;
    else if (!mpfr_inf_p(x) && !mpfr_zero_p(x))
        result = mpfr_get_d(x, MPFR_RNDN);
    mpfr_clear(x);
    mpq_clear(q);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return result;
}

std::optional<double> MpfrNearest(const fmpz_t num, const fmpz_t den) {
    fmpq_t value;
    fmpq_init(value);
    // Brings the fraction to lowest terms, as the other overload needs; den must not be zero.
    fmpq_set_fmpz_frac(value, num, den);
    const auto result = MpfrNearest(value);
    fmpq_clear(value);
    return result;
}

namespace {

// Bareiss on an n x n integer matrix held in a vector, row-major; gives det.
void BareissDeterminant(fmpz_t det, std::vector<fmpz>& m, std::int32_t n) {
    auto at = [&](std::int32_t i, std::int32_t j) {
        return &m[static_cast<std::size_t>(i) * n + j];
    };
    fmpz_t previous;
    fmpz_t t;
    // The pivot of the step before, 1 at the first. Division by it leaves no remainder, since each
    // entry updated in a step is, up to sign, a minor of the input matrix; fmpz_divexact relies on
    // that.
    fmpz_init_set_ui(previous, 1);
    fmpz_init(t);
    bool negate = false;
    fmpz_one(det);
    for (std::int32_t k = 0; k < n; ++k) {
        std::int32_t pivot = k;
        while (pivot < n && fmpz_is_zero(at(pivot, k)))
            ++pivot;
        // No row from k down has a non-zero entry in this column, so the determinant is 0.
        if (pivot == n) {
            fmpz_zero(det);
            fmpz_clear(previous);
            fmpz_clear(t);
            return;
        }
        if (pivot != k) {
            for (std::int32_t j = 0; j < n; ++j)
                fmpz_swap(at(pivot, j), at(k, j));
            negate = !negate;
        }
        for (std::int32_t i = k + 1; i < n; ++i) {
            for (std::int32_t j = k + 1; j < n; ++j) {
                fmpz_mul(t, at(i, j), at(k, k));
                fmpz_submul(t, at(i, k), at(k, j));
                fmpz_divexact(at(i, j), t, previous);
            }
            fmpz_zero(at(i, k));
        }
        fmpz_set(previous, at(k, k));
    }
    // The last pivot is the determinant up to the sign of the row exchanges: 1 2 | 3 4 leaves (4 *
    // 1 - 3 * 2) / 1 = -2. With n = 0 it is still 1.
    fmpz_set(det, previous);
    if (negate)
        fmpz_neg(det, det);
    fmpz_clear(previous);
    fmpz_clear(t);
}

// det of the rows and columns of a that are kept, as a rational.
void MinorDeterminant(fmpq_t det, const RationalMatrix& a, std::int32_t skipRow,
                      std::int32_t skipCol) {
    // Only skipRow decides the size, so skipRow and skipCol must both name a line or both be -1,
    // which matches no index and keeps the whole matrix.
    const std::int32_t n = a.size() - (skipRow >= 0 ? 1 : 0);
    std::vector<fmpz> m(static_cast<std::size_t>(n) * n);
    for (fmpz& x : m)
        fmpz_init(&x);
    fmpz_t scale;
    fmpz_t rowLcm;
    fmpz_init_set_ui(scale, 1);
    fmpz_init(rowLcm);
    for (std::int32_t i = 0, r = 0; i < a.size(); ++i) {
        if (i == skipRow)
            continue;
        // The least common multiple of the kept denominators makes the row whole: 1/2 1/3 has
        // rowLcm 6 and becomes 3 2.
        fmpz_one(rowLcm);
        for (std::int32_t j = 0; j < a.size(); ++j)
            if (j != skipCol)
                fmpz_lcm(rowLcm, rowLcm, fmpq_denref(a.at(i, j)));
        for (std::int32_t j = 0, c = 0; j < a.size(); ++j) {
            if (j == skipCol)
                continue;
            fmpz* x = &m[static_cast<std::size_t>(r) * n + c++];
            fmpz_divexact(x, rowLcm, fmpq_denref(a.at(i, j)));
            fmpz_mul(x, x, fmpq_numref(a.at(i, j)));
        }
        fmpz_mul(scale, scale, rowLcm);
        ++r;
    }
    fmpz_t integer;
    fmpz_init(integer);
    BareissDeterminant(integer, m, n);
    // Each row was multiplied by its rowLcm, and the determinant with it, so dividing by the
    // product of them all gives the rational one.
    fmpq_set_fmpz_frac(det, integer, scale);
    fmpz_clear(integer);
    fmpz_clear(scale);
    fmpz_clear(rowLcm);
    for (fmpz& x : m)
        fmpz_clear(&x);
}

// Rounds n x n rationals; OutOfRange when any one is.
exact::Result Rounded(const std::vector<fmpq>& values, std::int32_t rows, std::int32_t cols) {
    DoubleMatrix out(rows, cols);
    for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = 0; j < cols; ++j) {
            const auto v = MpfrNearest(&values[static_cast<std::size_t>(i) * cols + j]);
            if (!v)
                return {exact::Outcome::OutOfRange, {}};
            out(i, j) = *v;
        }
    return {exact::Outcome::Done, std::move(out)};
}

// Owns its rationals from construction to the end of the scope, so early returns clear them too. A
// copy would hold the same FLINT values and clear them again, so only references to values are
// handed on.
struct Rationals {
    explicit Rationals(std::size_t count) : values(count) {
        for (fmpq& x : values)
            fmpq_init(&x);
    }
    ~Rationals() {
        for (fmpq& x : values)
            fmpq_clear(&x);
    }
    std::vector<fmpq> values;
};

} // namespace

void ReferenceDeterminant(fmpq_t det, const RationalMatrix& a) {
    MinorDeterminant(det, a, -1, -1);
}

exact::Result ReferenceDeterminant(const RationalMatrix& a) {
    Rationals det(1);
    ReferenceDeterminant(&det.values[0], a);
    return Rounded(det.values, 1, 1);
}

exact::Result ReferenceInverse(const RationalMatrix& a) {
    const std::int32_t n = a.size();
    // Each row holds A on the left and the identity on the right, n columns each.
    const std::int32_t w = 2 * n;
    Rationals m(static_cast<std::size_t>(n) * w);
    auto at = [&](std::int32_t i, std::int32_t j) {
        return &m.values[static_cast<std::size_t>(i) * w + j];
    };
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j)
            fmpq_set(at(i, j), a.at(i, j));
        fmpq_one(at(i, n + i));
    }
    fmpq_t factor;
    fmpq_t t;
    fmpq_init(factor);
    fmpq_init(t);
    bool singular = false;
    for (std::int32_t k = 0; k < n && !singular; ++k) {
        std::int32_t pivot = k;
        // Any non-zero pivot serves, as exact arithmetic has no rounding error to keep small.
        while (pivot < n && fmpq_is_zero(at(pivot, k)))
            ++pivot;
        if (pivot == n) {
            singular = true;
            break;
        }
        for (std::int32_t j = 0; j < w; ++j)
            fmpq_swap(at(pivot, j), at(k, j));
        // Kept apart from the matrix, because scaling the row turns the pivot itself into 1 on the
        // way.
        fmpq_inv(factor, at(k, k));
        for (std::int32_t j = 0; j < w; ++j)
            fmpq_mul(at(k, j), at(k, j), factor);
        for (std::int32_t i = 0; i < n; ++i) {
            if (i == k || fmpq_is_zero(at(i, k)))
                continue;
            // Copied first: the subtraction at j = k makes this entry 0, while the later columns
            // still need its old value.
            fmpq_set(factor, at(i, k));
            for (std::int32_t j = 0; j < w; ++j) {
                fmpq_mul(t, factor, at(k, j));
                fmpq_sub(at(i, j), at(i, j), t);
            }
        }
    }
    fmpq_clear(factor);
    fmpq_clear(t);
    if (singular)
        return {exact::Outcome::Singular, {}};
    Rationals inverse(static_cast<std::size_t>(n) * n);
    // The left half is now the identity, so the right half is the inverse.
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            fmpq_set(&inverse.values[static_cast<std::size_t>(i) * n + j], at(i, n + j));
    return Rounded(inverse.values, n, n);
}

exact::Result ReferenceAdjoint(const RationalMatrix& a) {
    const std::int32_t n = a.size();
    Rationals adjoint(static_cast<std::size_t>(n) * n);
    // The one cofactor is the determinant of an empty matrix, so the adjoint is 1 even when the
    // entry is 0.
    if (n == 1) {
        fmpq_one(&adjoint.values[0]);
        return Rounded(adjoint.values, 1, 1);
    }
    // adj(A)(i, j) = (-1)^(i + j) det of A without row j and column i.
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j) {
            fmpq* x = &adjoint.values[static_cast<std::size_t>(i) * n + j];
            // Row and column change places here: for 1 2 | 3 4, place (0, 1) leaves out row 1 and
            // column 0, which keeps 2, and the odd sum makes it -2.
            MinorDeterminant(x, a, j, i);
            if ((i + j) % 2 != 0)
                fmpq_neg(x, x);
        }
    return Rounded(adjoint.values, n, n);
}
