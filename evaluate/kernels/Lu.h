#pragma once

#include "evaluate/DoubleMatrix.h"
#include "evaluate/work/ShareWork.h"

#include <cstdint>
#include <optional>
#include <vector>

// The LU factorisation with partial pivoting in doubles, and what the determinant, the inverse
// and the adjoint take from it.
namespace kernel {

// How the factorisation and the solves may be computed; the result's bits never depend on it.
struct LuOptions {
    // Threads that share each update; 0 lets the kernel choose: every usable core for a large
    // matrix, the calling thread alone for a small one.
    unsigned threads = 0;
    // Whether the AVX2 kernels may be used on a CPU that has them; false keeps the SSE2 ones.
    bool avx2 = true;
    // Pivots per panel, at most 256, a block of panels being three of them; 0 lets the kernel
    // choose. Small panels let a test cross the edges of panels and blocks on small matrices.
    std::int32_t panel = 0;
};

// P A Q = L U for a square A of n >= 1 rows. Step p takes as its pivot the element of largest
// magnitude in column p from row p down, the topmost one on a tie, and exchanges its row with
// row p; when that column is exactly zero from row p down, the next column that is not is
// exchanged with column p first, so that the zero pivots come last. Then every row i below p
// takes f = w(i, p) / w(p, p) into w(i, p) and w(i, c) = w(i, c) - f * w(p, c) for c > p, each
// product and difference rounded. When no column is left that is not zero, the steps end: the
// pivots from `rank` on are zero.
struct Lu {
    // L below the diagonal (its unit diagonal not kept), U on and above it.
    DoubleMatrix lu;
    // Step p exchanged row p with row rowSwaps[p] >= p (p itself when it exchanged none).
    std::vector<std::int32_t> rowSwaps;
    // Step p exchanged column p with column columnSwaps[p] >= p.
    std::vector<std::int32_t> columnSwaps;
    // The pivots that are not zero: U(p, p) != 0 exactly for p < rank.
    std::int32_t rank = 0;
};

// The factorisation of a, by panels of pivots that are factored over all the rows below them,
// the trailing block brought up to date by the tiles on every core: bit for bit the plain
// steps above. keepGoing, when given, hears the share done (0 to 1) on the calling thread; when
// it answers false the work stops and nothing is given.
std::optional<Lu> LuFactor(DoubleMatrix a, const KeepGoing& keepGoing,
                           const LuOptions& options = {});

// The product of the pivots U(0, 0) U(1, 1) ... in that order, its sign changed for each
// exchange of rows or of columns; the running product keeps its binary exponent apart, so no
// step overflows or underflows where the result does not. 0 when rank < n.
double LuDeterminant(const Lu& lu);

// A^-1 = Q U^-1 L^-1 P by triangular solves, for rank == n: first Z = L^-1, then
// X = U^-1 Z from the last row up, each step rounded. Nothing when keepGoing stopped it.
std::optional<DoubleMatrix> LuInverse(const Lu& lu, const KeepGoing& keepGoing,
                                      const LuOptions& options = {});

// The adjoint: det(A) x A^-1 element by element when rank == n; for rank n - 1 the rank one
// formula from the factors; the zero matrix for a lower rank. Nothing when keepGoing stopped it.
std::optional<DoubleMatrix> LuAdjoint(const Lu& lu, const KeepGoing& keepGoing,
                                      const LuOptions& options = {});

// About the most bytes that LuFactor, and after it LuInverse or LuAdjoint, take beside the
// matrix they are given and their result.
std::uint64_t LuWorkingBytes(std::int32_t n);

} // namespace kernel
