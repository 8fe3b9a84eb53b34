/*
 * Adds two matrices of equal size in one pass over their storage; only the assert checks the
 * sizes, so callers must match them beforehand.
 */
#include "evaluate/AddKernel.h"

#include <cassert>
#include <cstddef>

DoubleMatrix AddMatrices(const DoubleMatrix& a, const DoubleMatrix& b) {
    assert(a.rows() == b.rows() && a.cols() == b.cols());
    DoubleMatrix sum(a.rows(), a.cols());
    const std::size_t n = static_cast<std::size_t>(a.rows()) * a.cols();
    const double* x = a.data();
    const double* y = b.data();
    double* s = sum.data();
    for (std::size_t k = 0; k < n; ++k)
        s[k] = x[k] + y[k];
    return sum;
}
