/*
 * Computes the determinant, inverse or adjoint of the square matrix A. SquareResult reads A, lets
 * ExactA decide whether exact decimal arithmetic is affordable, checks that the result and the
 * working space fit, and then runs either the exact routine or an LU factorisation in doubles.
 * Progress goes through keepGoing, and an empty result means that nothing is to be written, with a
 * Refusal filled in where there is a reason to tell. The last three functions are thin helpers
 * that work on blocks and minors with 16-bit indices.
 */
#include "evaluate/Messages.h"
#include "evaluate/kernels/Lu.h"
#include "evaluate/kernels/Rearrange.h"
#include "evaluate/operations/cEvaluate.h"

#include <cassert>

namespace {

// The share of an inverse's or an adjoint's work that the factorisation takes: 2/3 n^3 of the
// 2 n^3 multiply-subtracts.
constexpr double kFactorShare = 1.0 / 3.0;

} // namespace

void cEvaluate::MatrixDeterminant() {
    SquareResult(exact::Operation::Determinant);
}

// Gives A as decimals when the exact way is affordable; nothing sends the caller to the LU path.
// The size is tested first because it costs nothing, and the budget is tested again once the
// actual digits are known.
std::optional<exact::DecimalMatrix> cEvaluate::ExactA(exact::Operation operation, std::int32_t n) {
    // Beyond this size no matrix fits the budget, whatever its digits: its cells need no second
    // reading as decimals.
    if (n > exact::LargestWithinBudget(operation))
        return std::nullopt;
    auto decimals = exact::ReadDecimals(bench_.GridA(), bench_.Format());
    if (decimals && !exact::WithinBudget(operation, *decimals))
        decimals.reset();
    return decimals;
}

// Turns an exact outcome into what ComputeAndWrite's callback returns. Singular and OutOfRange
// fill in refusal, while Stopped leaves it untouched, so a stop can be told from a refusal.
std::optional<DoubleMatrix> cEvaluate::FromExact(exact::Result result, Refusal& refusal) {
    switch (result.outcome) {
    case exact::Outcome::Done:
        return std::move(result.values);
    case exact::Outcome::Singular:
        refusal = {msg::kInverseZero, msg::kTitleMessage};
        return std::nullopt;
    case exact::Outcome::OutOfRange:
        refusal = {msg::kOutsideDouble, msg::kTitleError};
        return std::nullopt;
    case exact::Outcome::Stopped:
        break;
    }
    return std::nullopt;
}

// The steps depend on their order: the choice between exact and LU comes before the memory check,
// since the two need different working space, and the memory check comes before any computing.
void cEvaluate::SquareResult(exact::Operation operation) {
    RunRefusingTooLarge([&] {
        auto a = ReadSquareA();
        if (!a)
            return;
        const std::int32_t n = a->rows();
        const std::optional<exact::DecimalMatrix> decimals = ExactA(operation, n);
        // A determinant is written as a 1 x 1 matrix.
        const std::int32_t side = operation == exact::Operation::Determinant ? 1 : n;
        // The LU path factors A in place, so only its working space comes beside the result.
        const std::uint64_t working =
            decimals ? exact::WorkingBytes(operation, *decimals) : kernel::LuWorkingBytes(n);
        if (!ResultFitsOrRefuse(side, side, working))
            return;
        ComputeAndWrite(bench_.GridR(), Check::Finite,
                        [&](const kernel::KeepGoing& keepGoing,
                            Refusal& refusal) -> std::optional<DoubleMatrix> {
                            // With decimals each case returns from here; without them each one
                            // breaks out to the LU path below.
                            switch (operation) {
                            case exact::Operation::Determinant:
                                if (decimals)
                                    return FromExact(exact::Determinant(*decimals, keepGoing),
                                                     refusal);
                                break;
                            case exact::Operation::Inverse:
                                if (decimals)
                                    return FromExact(exact::Inverse(*decimals, keepGoing), refusal);
                                break;
                            case exact::Operation::Adjoint:
                                if (decimals)
                                    return FromExact(exact::Adjoint(*decimals, keepGoing), refusal);
                                break;
                            }
                            const bool determinant = operation == exact::Operation::Determinant;
                            // A determinant needs only the factorisation, so that fills the whole
                            // range of progress. Otherwise factoring runs from 0 to 1/3 and
                            // solving from 1/3 to 1: halfway through the solving the share is 1/3
                            // + 2/3 * 0.5 = 2/3.
                            const double factorShare = determinant ? 1.0 : kFactorShare;
                            // A is moved into the factorisation and must not be read afterwards,
                            // which is why n was taken earlier.
                            const auto lu = kernel::LuFactor(std::move(*a), [&](double done) {
                                return keepGoing(factorShare * done);
                            });
                            if (!lu)
                                return std::nullopt;
                            if (determinant)
                                return DoubleMatrix(1, 1, kernel::LuDeterminant(*lu));
                            const kernel::KeepGoing solveGoing = [&](double done) {
                                return keepGoing(factorShare + (1.0 - factorShare) * done);
                            };
                            // This comes before the rank test because a singular matrix still has
                            // an adjoint: rows (1, 2) and (2, 4) give (4, -2) and (-2, 1).
                            if (operation == exact::Operation::Adjoint)
                                return kernel::LuAdjoint(*lu, solveGoing);
                            // A zero pivot: A is singular as its doubles stand.
                            if (lu->rank < n) {
                                refusal = {msg::kInverseZero, msg::kTitleMessage};
                                return std::nullopt;
                            }
                            return kernel::LuInverse(*lu, solveGoing);
                        });
    });
}

// The determinant of rows and columns p to n of w, both included: n = 4 and k = 2 take the 3 x 3
// block that starts at (2, 2). When p is 0 the block is all of w, which is then moved from, so the
// caller must not rely on its contents afterwards. Otherwise the block is copied and w stays as it
// was.
double cEvaluate::DeterminantOf(DoubleMatrix& w, std::int16_t n, std::int16_t k) {
    const std::int32_t p = n - k;
    const std::int32_t size = k + 1;
    assert(p >= 0 && w.rows() == n + 1 && w.cols() == n + 1);
    if (p == 0)
        return kernel::LuDeterminant(*kernel::LuFactor(std::move(w), {}));
    // The storage starts without set values; the loops below assign every element before it is
    // read.
    DoubleMatrix block = DoubleMatrix::ForOverwrite(size, size);
    for (std::int32_t i = 0; i < size; ++i)
        for (std::int32_t j = 0; j < size; ++j)
            block(i, j) = w(p + i, p + j);
    return kernel::LuDeterminant(*kernel::LuFactor(std::move(block), {}));
}

// Turns the same block as DeterminantOf, rows and columns n - k to n, one place to the left, with
// its first column going to the end.
void cEvaluate::RotateBlockColumns(DoubleMatrix& w, std::int16_t n, std::int16_t k) {
    kernel::RotateBlockLeft(w, n, k, 1);
}

// rows and cols are the size of source, not of minor, which ends up one smaller each way.
void cEvaluate::MinorOf(const DoubleMatrix& source, DoubleMatrix& minor, std::int16_t rows,
                        std::int16_t cols, std::int16_t r0, std::int16_t c0) {
    kernel::CopyMinor(source, minor, rows, cols, r0, c0);
}
