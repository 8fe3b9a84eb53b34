#include "evaluate/cEvaluate.h"
#include "evaluate/kernels/Elimination.h"
#include "evaluate/kernels/Layout.h"

void cEvaluate::MatrixDeterminant() {
    Guarded([this] {
        auto a = ReadSquareA();
        if (!a)
            return;
        Produce(bench_.GridR(), Check::Finite,
                [&](const kernel::KeepGoing&, Refusal&) -> std::optional<DoubleMatrix> {
                    const auto n = static_cast<std::int16_t>(a->rows() - 1);
                    return DoubleMatrix(1, 1, DeterminantOf(*a, n, n));
                });
    });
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
