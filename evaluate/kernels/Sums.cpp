/*
 * Adds doubles in a fixed order, over the storage of two matrices or down a diagonal.
 */
#include "evaluate/kernels/Sums.h"

#include <cassert>
#include <cstddef>

namespace kernel {

DoubleMatrix Add(const DoubleMatrix& a, const DoubleMatrix& b) {
    assert(a.rows() == b.rows() && a.cols() == b.cols());
    DoubleMatrix sum(a.rows(), a.cols());
    // The cast comes before the multiplication, so the count is formed in std::size_t and not in
    // 32 bits.
    const std::size_t n = static_cast<std::size_t>(a.rows()) * a.cols();
    const double* x = a.data();
    const double* y = b.data();
    double* s = sum.data();
    for (std::size_t k = 0; k < n; ++k)
        s[k] = x[k] + y[k];
    return sum;
}

double Trace(const DoubleMatrix& a) {
    assert(a.rows() == a.cols());
    // Starting from +0.0 shows in the result: a 1 x 1 matrix holding -0.0 has the trace +0.0.
    double t = +0.0;
    for (std::int32_t i = 0; i < a.rows(); ++i)
        t = a(i, i) + t;
    return t;
}

} // namespace kernel
