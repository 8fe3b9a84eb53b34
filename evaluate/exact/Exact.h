#pragma once

#include "evaluate/DoubleMatrix.h"
#include "evaluate/grid/CellGrid.h"
#include "evaluate/text/NumberText.h"
#include "evaluate/work/ShareWork.h"

#include <cstdint>
#include <memory>
#include <optional>

// The determinant, the inverse and the adjoint computed exactly on the decimal numbers of A's
// cell texts, each result rounded once to the nearest double.
namespace exact {

// A square matrix of exact decimals: one integer matrix, row i scaled by a power of ten of its
// own, so that A = diag(10^e_i) B with B integer.
class DecimalMatrix {
public:
    DecimalMatrix();
    ~DecimalMatrix();
    DecimalMatrix(DecimalMatrix&&) noexcept;
    DecimalMatrix& operator=(DecimalMatrix&&) noexcept;

    std::int32_t size() const;
    // The most bits of an entry of B, and the bits of the Hadamard bound of det(B).
    std::int64_t entryBits() const;
    std::int64_t hadamardBits() const;

    // The integers themselves, for the exact sources (evaluate/exact/DecimalData.h).
    struct Data;
    explicit DecimalMatrix(std::unique_ptr<Data> data);
    Data& data() const { return *data_; }

private:
    std::unique_ptr<Data> data_;
};

// The cells of a square grid read as exact decimals: sign, digits with the locale's separator,
// a decimal exponent. Nothing when a cell is not a number text (IsNumericText), when the grid is
// not square, when the exponents of a row lie so far apart that an entry of B would have more
// than 20000 digits, or when even the cheapest operation on it is predicted at ten times the
// budget or more; all of this is known before any integer is made. Reads the grid on the
// calling thread; a text is taken at its exact decimal value, so "1E-400" is not zero.
std::optional<DecimalMatrix> ReadDecimals(const CellGrid& grid, const NumberFormat& format);

enum class Operation { Determinant, Inverse, Adjoint };

// The predicted seconds of the operation on one core, from n and the bits alone, never from a
// clock: the same matrix always gets the same figure.
double PredictedSeconds(Operation operation, const DecimalMatrix& a);

// Whether the exact path takes the operation: its predicted cost fits about 0.3 s on one core.
bool WithinBudget(Operation operation, const DecimalMatrix& a);

// The largest n for which some n x n matrix, one of zeros, fits the budget: a larger grid needs
// no reading as decimals.
std::int32_t LargestWithinBudget(Operation operation);

// About the most bytes the operation takes beside a and its result.
std::uint64_t WorkingBytes(Operation operation, const DecimalMatrix& a);

enum class Outcome {
    Done,       // values holds the result
    Singular,   // the inverse of a singular matrix: nothing to give
    OutOfRange, // a value is not zero but beyond the range of a double, or rounds to 0
    Stopped,    // keepGoing answered false
};

struct Result {
    Outcome outcome = Outcome::Stopped;
    DoubleMatrix values;
};

// The determinant as a 1 x 1 matrix.
Result Determinant(const DecimalMatrix& a, const kernel::KeepGoing& keepGoing);
// The inverse; Singular when det A = 0.
Result Inverse(const DecimalMatrix& a, const kernel::KeepGoing& keepGoing);
// The adjoint: det A x A^-1, for a singular A the rank one formula (rank n - 1) or zero; a
// 1 x 1 matrix has the adjoint 1.
Result Adjoint(const DecimalMatrix& a, const kernel::KeepGoing& keepGoing);

} // namespace exact
