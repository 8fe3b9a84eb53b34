#pragma once

#include "evaluate/DoubleMatrix.h"
#include "evaluate/kernels/ShareWork.h"

#include <cstdint>
#include <optional>

namespace kernel {

// How the blocked elimination may be computed; the result's bits never depend on it.
struct DeterminantOptions {
    // Threads that share each trailing update; 0 lets the kernel choose: every usable core for
    // a large matrix, the calling thread alone for a small one.
    unsigned threads = 0;
    // Whether the AVX2 tile may be used on a CPU that has it; false keeps the SSE2 tile.
    bool avx2 = true;
    // Pivots per panel; 0 lets the kernel choose.
    std::int32_t panel = 0;
};

// The determinant of the whole square matrix w, bit for bit Determinant(w, n - 1, n - 1) for
// n = w.rows(): the same steps, each element seeing the same rounded operations in the same
// order, taken a panel of pivots at a time so that the trailing updates run as tiles on every
// core. w is overwritten. keepGoing, when given, hears the share done (0 to 1) on the calling
// thread; when it answers false the work stops and nothing is given.
std::optional<double> DeterminantShared(DoubleMatrix& w, const KeepGoing& keepGoing,
                                        const DeterminantOptions& options = {});

} // namespace kernel
