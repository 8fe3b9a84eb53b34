#pragma once

#include "evaluate/DoubleMatrix.h"

#include <cstdint>
#include <functional>
#include <optional>

// The determinant of the block of rows and columns p = n - k to n of w, a square matrix of
// n + 1 rows, by forward elimination without row exchanges. Each step takes the diagonal
// element as its pivot; a pivot of exactly zero (of either sign) brings the next nonzero column
// of the pivot row into place by rotating the block's columns to the left, each rotation
// flipping the sign when the block has an even number of columns; a pivot row with no nonzero
// element gives 0. The pivots are multiplied from the last one backwards. w is overwritten.
double EliminationDeterminant(DoubleMatrix& w, std::int32_t n, std::int32_t k);

// Moves columns p..n of rows p..n of w (p = n - k) times places to the left, column p wrapping
// to column n on each place.
void RotateBlockLeft(DoubleMatrix& w, std::int32_t n, std::int32_t k, std::int32_t times = 1);

// minor becomes source (rows x cols) without row r0 and column c0: (rows - 1) x (cols - 1).
void CopyMinor(const DoubleMatrix& source, DoubleMatrix& minor, std::int32_t rows,
               std::int32_t cols, std::int32_t r0, std::int32_t c0);

// The cofactors of a square matrix: C(i, j) = s * det(a without row i and column j), s the
// double +1 or -1 of (-1)^(i + j). work holds each minor in turn; it is sized here. A 1 x 1
// matrix has the one cofactor 1, the determinant of the empty minor.
DoubleMatrix CofactorMatrix(const DoubleMatrix& a, DoubleMatrix& work);

// Reports the share of a long computation done so far, from 0 to 1; false asks it to stop.
using KeepGoing = std::function<bool(double done)>;

// The same cofactors, bit for bit, shared out among the machine's cores for a large matrix.
// keepGoing is called now and then on the calling thread; when it answers false the work stops
// and nothing is given.
std::optional<DoubleMatrix> CofactorMatrixShared(const DoubleMatrix& a, const KeepGoing& keepGoing);

// The transpose of the cofactors: the adjoint.
DoubleMatrix AdjointFromCofactors(const DoubleMatrix& cofactors);

// Element (i, j) = cofactors(j, i) / d, one division each.
DoubleMatrix InverseFromCofactors(const DoubleMatrix& cofactors, double d);
