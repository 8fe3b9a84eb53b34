#pragma once

#include "evaluate/exact/Exact.h"
#include "evaluate/text/NumberText.h"
#include "support/GridText.h"
#include "support/RandomMatrix.h"

#include <flint/fmpq.h>
#include <flint/fmpz.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The exact references of the tests: the determinant, the inverse and the adjoint of a matrix of
// rationals by schoolbook routes (Bareiss on integers, Gauss-Jordan on rationals, cofactors), and
// the rounding to doubles by MPFR, apart from the FLINT matrix routines the program uses.

// mantissa x 10^exponent.
struct DecimalEntry {
    std::int64_t mantissa = 0;
    std::int32_t exponent = 0;
};

// The entry as a cell text: positional ("-12.5", "0.007", "1200") for exponents from -20 to 5,
// else with an exponent ("-125E-21"); with the locale's separator.
std::string DecimalText(const DecimalEntry& entry, const NumberFormat& format = {});

// n x n entries, row-major, of `digits` uniform random digits (the first may be 0) and a random
// sign, fractionDigits of them after the point.
std::vector<DecimalEntry> RandomDecimals(std::int32_t n, int digits, int fractionDigits,
                                         RandomEngine& engine);

// The entries' texts as an n x n grid.
Grid DecimalGrid(std::int32_t n, const std::vector<DecimalEntry>& entries,
                 const NumberFormat& format = {});

// A square matrix of rationals, row-major.
class RationalMatrix {
public:
    explicit RationalMatrix(std::int32_t n);
    RationalMatrix(std::int32_t n, const std::vector<DecimalEntry>& entries);
    ~RationalMatrix();
    RationalMatrix(const RationalMatrix&) = delete;
    RationalMatrix& operator=(const RationalMatrix&) = delete;

    std::int32_t size() const { return n_; }
    fmpq* at(std::int32_t i, std::int32_t j) {
        return &entries_[static_cast<std::size_t>(i) * n_ + j];
    }
    const fmpq* at(std::int32_t i, std::int32_t j) const {
        return &entries_[static_cast<std::size_t>(i) * n_ + j];
    }

private:
    std::int32_t n_;
    std::vector<fmpq> entries_;
};

// The double nearest to the value by MPFR (53 bits, the double's exponent range, subnormalised,
// to nearest); nothing when it is not zero but rounds to 0 or overflows.
std::optional<double> MpfrNearest(const fmpq_t value);
std::optional<double> MpfrNearest(const fmpz_t num, const fmpz_t den);

// det A by fraction-free elimination of the rows cleared of their denominators.
void ReferenceDeterminant(fmpq_t det, const RationalMatrix& a);

// The results as the exact operations give them, each entry rounded by MpfrNearest.
exact::Result ReferenceDeterminant(const RationalMatrix& a);
// Gauss-Jordan on [A | I].
exact::Result ReferenceInverse(const RationalMatrix& a);
// Every cofactor by its own determinant; meant for small matrices.
exact::Result ReferenceAdjoint(const RationalMatrix& a);
