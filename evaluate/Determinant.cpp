/*
 * Puts the determinant of the square matrix read from the input into the result grid as a 1 x 1
 * matrix, and wraps the elimination, rotation and minor kernels as members.
 */
#include "evaluate/cEvaluate.h"
#include "evaluate/kernels/DeterminantBlocked.h"
#include "evaluate/kernels/Elimination.h"
#include "evaluate/kernels/Layout.h"

void cEvaluate::MatrixDeterminant() {
    Guarded([this] {
        auto a = ReadSquareA();
        if (!a)
            return;
        // The computation borrows the local matrix by reference, so it has to run before this
        // block ends.
        Produce(bench_.GridR(), Check::Finite,
                [&](const kernel::KeepGoing& keepGoing, Refusal&) -> std::optional<DoubleMatrix> {
                    const std::optional<double> d = kernel::DeterminantShared(*a, keepGoing);
                    // Stopped by the user: nothing is written.
                    if (!d)
                        return std::nullopt;
                    return DoubleMatrix(1, 1, *d);
                });
    });
}

// n is the last index, not the size: a 3 x 3 matrix has n = 2 and takes the first branch only with
// k = 2. That call passes no callback that could stop it, so its result is used without a test.
double cEvaluate::DeterminantOf(DoubleMatrix& w, std::int16_t n, std::int16_t k) {
    // The whole matrix takes the blocked elimination, which gives the same bits as the loop.
    if (k == n && w.rows() == n + 1)
        return *kernel::DeterminantShared(w, {});
    return kernel::Determinant(w, n, k);
}

void cEvaluate::RotateBlockColumns(DoubleMatrix& w, std::int16_t n, std::int16_t k) {
    kernel::RotateBlockLeft(w, n, k, 1);
}

void cEvaluate::MinorOf(const DoubleMatrix& source, DoubleMatrix& minor, std::int16_t rows,
                        std::int16_t cols, std::int16_t r0, std::int16_t c0) {
    kernel::CopyMinor(source, minor, rows, cols, r0, c0);
}
