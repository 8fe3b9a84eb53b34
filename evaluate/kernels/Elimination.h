#pragma once

#include "evaluate/DoubleMatrix.h"
#include "evaluate/kernels/ShareWork.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace kernel {

// The determinant of the block of rows and columns p = n - k to n of w, a square matrix of
// n + 1 rows, by forward elimination without row exchanges. Each step takes the diagonal
// element as its pivot; a pivot of exactly zero (of either sign) brings the next nonzero column
// of the pivot row into place by rotating the block's columns to the left, each rotation
// flipping the sign when the block has an even number of columns; a pivot row with no nonzero
// element gives 0. The pivots are multiplied from the last one backwards. w is overwritten.
double Determinant(DoubleMatrix& w, std::int32_t n, std::int32_t k);

// The cofactors of a square matrix: C(i, j) = s * det(a without row i and column j), s the
// double +1 or -1 of (-1)^(i + j). work holds each minor in turn; it is sized here. A 1 x 1
// matrix has the one cofactor 1, the determinant of the empty minor.
DoubleMatrix Cofactors(const DoubleMatrix& a, DoubleMatrix& work);

// How the cofactors may be computed; the result's bits never depend on it.
struct CofactorOptions {
    // At most this many threads; 0 lets the size of the matrix and the usable cores decide.
    unsigned threads = 0;
    // Whether the AVX2 rows may be used on a CPU that has them; false keeps the SSE2 rows.
    bool avx2 = true;
    // About how often keepGoing hears the progress.
    std::chrono::milliseconds reportEvery{50};
};

// The same cofactors, bit for bit, with the elimination steps that minors have in common taken
// once, shared out among the cores for a large matrix. keepGoing hears the progress on the
// calling thread; when it answers false the work stops and nothing is given. An exception
// from the work reaches the caller.
std::optional<DoubleMatrix> CofactorsShared(const DoubleMatrix& a, const KeepGoing& keepGoing);
std::optional<DoubleMatrix> CofactorsShared(const DoubleMatrix& a, const KeepGoing& keepGoing,
                                            const CofactorOptions& options);

// About the most bytes that CofactorsShared takes beside its matrix and its result.
std::uint64_t CofactorsWorkingBytes(std::int32_t n);

// The transpose of the cofactors: the adjoint.
DoubleMatrix AdjointFromCofactors(const DoubleMatrix& cofactors);

// Element (i, j) = cofactors(j, i) / d, one division each.
DoubleMatrix InverseFromCofactors(const DoubleMatrix& cofactors, double d);

} // namespace kernel
