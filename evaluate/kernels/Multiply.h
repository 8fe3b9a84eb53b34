#pragma once

#include "evaluate/DoubleMatrix.h"
#include "evaluate/work/ShareWork.h"

#include <chrono>
#include <optional>

namespace kernel {

// How the product may be computed; the result's bits never depend on it.
struct MultiplyOptions {
    // Threads that share the tiles of R; 0 lets the kernel choose: every usable core for a
    // large product, the calling thread alone for a small one.
    unsigned threads = 0;
    // Whether the AVX2 tile may be used on a CPU that has it; false keeps the SSE2 tile.
    bool avx2 = true;
    // How often keepGoing hears the share done, at the end of a piece of work of the calling
    // thread; a piece takes a few milliseconds on one core, whatever the shape.
    std::chrono::milliseconds reportEvery{50};
};

// The product a x b, for a.cols() == b.rows(). Every element starts at +0.0 and takes
// a(i, k) * b(k, j) + R(i, j) for k from 0 upwards, each step rounded to a double.
DoubleMatrix Multiply(const DoubleMatrix& a, const DoubleMatrix& b);
DoubleMatrix Multiply(const DoubleMatrix& a, const DoubleMatrix& b, const MultiplyOptions& options);
// The same, telling keepGoing (when given) the share done on the calling thread at the start,
// now and then and at the end; nothing when it answered false.
std::optional<DoubleMatrix> Multiply(const DoubleMatrix& a, const DoubleMatrix& b,
                                     const MultiplyOptions& options, const KeepGoing& keepGoing);

} // namespace kernel
