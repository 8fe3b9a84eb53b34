#include "evaluate/cEvaluate.h"
#include "evaluate/kernels/Elimination.h"
#include "evaluate/kernels/Layout.h"

void cEvaluate::MatrixDeterminant() {
    auto a = ReadSquareA();
    if (!a)
        return;
    const auto n = static_cast<std::int16_t>(a->rows() - 1);
    const double d = DeterminantOf(*a, n, n);
    WriteResult(DoubleMatrix(1, 1, d));
}

double cEvaluate::DeterminantOf(DoubleMatrix& w, std::int16_t n, std::int16_t k) {
    return kernel::Determinant(w, n, k);
}

void cEvaluate::RotateBlockColumns(DoubleMatrix& w, std::int16_t n, std::int16_t k) {
    kernel::RotateBlockLeft(w, n, k, 1);
}

void cEvaluate::MinorOf(const DoubleMatrix& source, DoubleMatrix& minor, std::int16_t rows,
                        std::int16_t cols, std::int16_t r0, std::int16_t c0) {
    kernel::CopyMinor(source, minor, rows, cols, r0, c0);
}
