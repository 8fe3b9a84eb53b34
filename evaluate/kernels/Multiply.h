#pragma once

#include "evaluate/DoubleMatrix.h"

namespace kernel {

// How the product may be computed; the result's bits never depend on it.
struct MultiplyOptions {
    // Threads that share the tiles of R; 0 lets the kernel choose: every usable core for a
    // large product, the calling thread alone for a small one.
    unsigned threads = 0;
    // Whether the AVX2 tile may be used on a CPU that has it; false keeps the SSE2 tile.
    bool avx2 = true;
};

// The product a x b, for a.cols() == b.rows(). Every element starts at +0.0 and takes
// a(i, k) * b(k, j) + R(i, j) for k from 0 upwards, each step rounded to a double.
DoubleMatrix Multiply(const DoubleMatrix& a, const DoubleMatrix& b);
DoubleMatrix Multiply(const DoubleMatrix& a, const DoubleMatrix& b, const MultiplyOptions& options);

} // namespace kernel
