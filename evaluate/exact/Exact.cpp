#include "evaluate/exact/Exact.h"

#include "evaluate/exact/Cost.h"
#include "evaluate/exact/DecimalData.h"
#include "evaluate/exact/Flint.h"
#include "evaluate/exact/NearestDouble.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

namespace exact {

namespace {

using Data = DecimalMatrix::Data;

// FLINT's own choice takes the plain multimodular determinant whenever the entries have more
// bits than n, several times slower than the accelerated one for n in the hundreds; here the
// cost model chooses, so that it predicts the route taken.
void DeterminantOf(fmpz* det, const fmpz_mat_struct* b, const Data& d) {
    const std::int64_t n = fmpz_mat_nrows(b);
    if (n < kCofactorsBelow)
        fmpz_mat_det(det, b);
    else if (AcceleratedIsCheaper(n, d.entryBits, d.hadamardBits))
        fmpz_mat_det_modular_accelerated(det, b, 1);
    else
        fmpz_mat_det_modular(det, b, 1);
}

// Frees what FLINT keeps for the calling thread once an operation's own integers are gone: the
// window runs each operation on a thread of its own, whose caches would otherwise be lost with
// it.
struct ThreadCaches {
    ThreadCaches() = default;
    ThreadCaches(const ThreadCaches&) = delete;
    ThreadCaches& operator=(const ThreadCaches&) = delete;
    ~ThreadCaches() { flint_cleanup(); }
};

bool Continue(const kernel::KeepGoing& keepGoing, double done) {
    return !keepGoing || keepGoing(done);
}

Result Give(Outcome outcome, DoubleMatrix values = {}) {
    return {outcome, std::move(values)};
}

// The factors of one column: its entries times num, over den.
struct ColumnScale {
    explicit ColumnScale(const fmpz* den) { fmpz_set(this->den.get(), den); }
    bool scalesUp = false;
    Integer num;
    Integer den;
};

// Rounds entry(i, j) / den x 10^tens[j] into an n x n result, asking keepGoing between rows
// while the share done goes from `from` to 1. The powers of ten are made once per column, and
// only where some entry can round into range.
template <typename Entry>
Result RoundEntries(std::int32_t n, const Entry& entry, const fmpz* den,
                    const std::vector<std::int64_t>& tens, const kernel::KeepGoing& keepGoing,
                    double from) {
    std::int64_t mostBits = 0;
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            mostBits = std::max(mostBits, static_cast<std::int64_t>(fmpz_bits(entry(i, j))));
    // Beyond this many powers of ten, every nonzero entry of the column is out of range.
    const std::int64_t reach =
        (mostBits + static_cast<std::int64_t>(fmpz_bits(den)) + 1100) / 3 + 1;
    std::vector<std::unique_ptr<ColumnScale>> columns;
    columns.reserve(static_cast<std::size_t>(n));
    for (std::int32_t j = 0; j < n; ++j) {
        const std::int64_t t = tens[static_cast<std::size_t>(j)];
        if (t != 0 && (t > reach || t < -reach)) {
            columns.push_back(nullptr);
            continue;
        }
        auto scale = std::make_unique<ColumnScale>(den);
        if (t != 0) {
            Integer power;
            fmpz_set_ui(power.get(), 10);
            fmpz_pow_ui(power.get(), power.get(), static_cast<ulong>(t < 0 ? -t : t));
            scale->scalesUp = t > 0;
            if (t > 0)
                fmpz_swap(scale->num.get(), power.get());
            else
                fmpz_mul(scale->den.get(), scale->den.get(), power.get());
        }
        columns.push_back(std::move(scale));
    }

    DoubleMatrix values = DoubleMatrix::ForOverwrite(n, n);
    Integer scaled;
    for (std::int32_t i = 0; i < n; ++i) {
        if (!Continue(keepGoing, from + (1.0 - from) * i / n))
            return Give(Outcome::Stopped);
        double* row = values.rowData(i);
        for (std::int32_t j = 0; j < n; ++j) {
            const ColumnScale* scale = columns[static_cast<std::size_t>(j)].get();
            std::optional<double> value;
            if (!scale) {
                value = NearestDouble(entry(i, j), den, tens[static_cast<std::size_t>(j)]);
            } else if (scale->scalesUp) {
                fmpz_mul(scaled.get(), entry(i, j), scale->num.get());
                value = NearestDouble(scaled.get(), scale->den.get());
            } else {
                value = NearestDouble(entry(i, j), scale->den.get());
            }
            if (!value)
                return Give(Outcome::OutOfRange);
            row[j] = *value;
        }
    }
    if (!Continue(keepGoing, 1.0))
        return Give(Outcome::Stopped);
    return Give(Outcome::Done, std::move(values));
}

// The powers of ten of adj A = adj B x diag(10^(sum e - e_j)).
std::vector<std::int64_t> AdjointTens(const Data& d) {
    std::vector<std::int64_t> tens(d.rowExponents.size());
    for (std::size_t j = 0; j < tens.size(); ++j)
        tens[j] = d.exponentSum - d.rowExponents[j];
    return tens;
}

// The index of the first nonzero entry of column 0.
std::int64_t FirstNonzero(const IntegerMatrix& m, std::int64_t rows) {
    for (std::int64_t i = 0; i < rows; ++i)
        if (!fmpz_is_zero(m.at(i, 0)))
            return i;
    return 0;
}

// adj B of a B of rank n - 1: c x y^T for the null vectors B x = 0 and y^T B = 0, the scale c
// from one cofactor where x and y are both nonzero.
Result RankOneAdjoint(const Data& d, const kernel::KeepGoing& keepGoing) {
    const std::int64_t n = d.size;
    IntegerMatrix right(n, n);
    if (fmpz_mat_nullspace(right.get(), d.b.get()) != 1) {
        // Rank n - 2 or less: every minor of order n - 1 vanishes.
        if (!Continue(keepGoing, 1.0))
            return Give(Outcome::Stopped);
        return Give(Outcome::Done, DoubleMatrix(d.size, d.size, 0.0));
    }
    if (!Continue(keepGoing, 0.35))
        return Give(Outcome::Stopped);
    IntegerMatrix left(n, n);
    {
        IntegerMatrix transposed(n, n);
        fmpz_mat_transpose(transposed.get(), d.b.get());
        fmpz_mat_nullspace(left.get(), transposed.get());
    }
    if (!Continue(keepGoing, 0.7))
        return Give(Outcome::Stopped);

    // adj(B)(p, q) = (-1)^(p + q) det of B without row q and column p.
    const std::int64_t p = FirstNonzero(right, n);
    const std::int64_t q = FirstNonzero(left, n);
    Integer cofactor;
    {
        IntegerMatrix minor(n - 1, n - 1);
        for (std::int64_t i = 0, mi = 0; i < n; ++i) {
            if (i == q)
                continue;
            for (std::int64_t j = 0, mj = 0; j < n; ++j)
                if (j != p)
                    fmpz_set(minor.at(mi, mj++), d.b.at(i, j));
            ++mi;
        }
        DeterminantOf(cofactor.get(), minor.get(), d);
    }
    if ((p + q) % 2 != 0)
        fmpz_neg(cofactor.get(), cofactor.get());
    if (!Continue(keepGoing, 0.9))
        return Give(Outcome::Stopped);

    // adj(B)(k, l) = cofactor x_k y_l / (x_p y_q), a whole number.
    Integer divisor;
    fmpz_mul(divisor.get(), right.at(p, 0), left.at(q, 0));
    IntegerMatrix adjugate(n, n);
    Integer scaled;
    for (std::int64_t k = 0; k < n; ++k) {
        fmpz_mul(scaled.get(), cofactor.get(), right.at(k, 0));
        for (std::int64_t l = 0; l < n; ++l) {
            fmpz* x = adjugate.at(k, l);
            fmpz_mul(x, scaled.get(), left.at(l, 0));
            fmpz_divexact(x, x, divisor.get());
        }
    }
    Integer one;
    fmpz_one(one.get());
    return RoundEntries(
        d.size, [&](std::int32_t i, std::int32_t j) { return adjugate.at(i, j); }, one.get(),
        AdjointTens(d), keepGoing, 0.95);
}

} // namespace

Result Determinant(const DecimalMatrix& a, const kernel::KeepGoing& keepGoing) {
    const ThreadCaches caches;
    const Data& d = a.data();
    if (!Continue(keepGoing, 0.0))
        return Give(Outcome::Stopped);
    Integer det;
    DeterminantOf(det.get(), d.b.get(), d);
    if (!Continue(keepGoing, 1.0))
        return Give(Outcome::Stopped);
    Integer one;
    fmpz_one(one.get());
    const auto value = NearestDouble(det.get(), one.get(), d.exponentSum);
    if (!value)
        return Give(Outcome::OutOfRange);
    return Give(Outcome::Done, DoubleMatrix(1, 1, *value));
}

Result Inverse(const DecimalMatrix& a, const kernel::KeepGoing& keepGoing) {
    const ThreadCaches caches;
    const Data& d = a.data();
    const std::int64_t n = d.size;
    if (!Continue(keepGoing, 0.0))
        return Give(Outcome::Stopped);
    IntegerMatrix x(n, n);
    Integer den;
    if (!fmpz_mat_inv(x.get(), den.get(), d.b.get()))
        return Give(Outcome::Singular);
    if (fmpz_sgn(den.get()) < 0) {
        fmpz_neg(den.get(), den.get());
        fmpz_mat_neg(x.get(), x.get());
    }
    // A^-1 = B^-1 diag(10^-e_j).
    std::vector<std::int64_t> tens(d.rowExponents.size());
    for (std::size_t j = 0; j < tens.size(); ++j)
        tens[j] = -d.rowExponents[j];
    return RoundEntries(
        d.size, [&](std::int32_t i, std::int32_t j) { return x.at(i, j); }, den.get(), tens,
        keepGoing, 0.95);
}

Result Adjoint(const DecimalMatrix& a, const kernel::KeepGoing& keepGoing) {
    const ThreadCaches caches;
    const Data& d = a.data();
    const std::int64_t n = d.size;
    if (!Continue(keepGoing, 0.0))
        return Give(Outcome::Stopped);
    if (n == 1) {
        if (!Continue(keepGoing, 1.0))
            return Give(Outcome::Stopped);
        return Give(Outcome::Done, DoubleMatrix(1, 1, 1.0));
    }
    Integer det;
    DeterminantOf(det.get(), d.b.get(), d);
    if (!Continue(keepGoing, 0.2))
        return Give(Outcome::Stopped);
    if (fmpz_is_zero(det.get()))
        return RankOneAdjoint(d, keepGoing);

    // adj B = det B x B^-1 = det B x X / den, a whole number; FLINT's den is det B up to sign
    // today, so the division is mostly not needed.
    IntegerMatrix x(n, n);
    Integer den;
    fmpz_mat_inv(x.get(), den.get(), d.b.get());
    if (!Continue(keepGoing, 0.9))
        return Give(Outcome::Stopped);
    if (fmpz_cmpabs(den.get(), det.get()) == 0) {
        if (!fmpz_equal(den.get(), det.get()))
            fmpz_mat_neg(x.get(), x.get());
    } else {
        for (std::int64_t i = 0; i < n; ++i)
            for (std::int64_t j = 0; j < n; ++j) {
                fmpz_mul(x.at(i, j), x.at(i, j), det.get());
                fmpz_divexact(x.at(i, j), x.at(i, j), den.get());
            }
    }
    Integer one;
    fmpz_one(one.get());
    return RoundEntries(
        d.size, [&](std::int32_t i, std::int32_t j) { return x.at(i, j); }, one.get(),
        AdjointTens(d), keepGoing, 0.95);
}

} // namespace exact
