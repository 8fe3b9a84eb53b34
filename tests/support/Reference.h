#pragma once

#include "evaluate/DoubleMatrix.h"
#include "evaluate/kernels/Lu.h"

// The arithmetic of the operations written out plainly, one rounded step after another in the
// order the calculator defines, apart from the kernels: the tests hold each kernel to its bits
// and the benchmarks measure it against them.
namespace reference {

// The product element by element: each starts at +0.0 and takes a(i, k) * b(k, j) + r for k
// ascending.
DoubleMatrix Multiply(const DoubleMatrix& a, const DoubleMatrix& b);

// P A Q = L U step by step, in the order kernel::Lu describes: column exchange, pivot search,
// row exchange, then each row below the pivot takes its multiplier and its differences.
kernel::Lu LuFactor(DoubleMatrix a);

// The pivots' product, U(0, 0) first: each pivot and each running product split by frexp into
// a fraction and a binary exponent kept apart, the fraction products rounded, and ldexp at the
// end; negated for each exchange that moved something; 0 when rank < n.
double LuDeterminant(const kernel::Lu& lu);

// For rank n: Z = I; for q ascending, Z(i, j) = Z(i, j) - L(i, q) * Z(q, j) for i > q and
// j <= q; X = Z; for q descending, X(q, :) = X(q, :) / U(q, q), then
// X(i, :) = X(i, :) - U(i, q) * X(q, :) for i < q; then the column exchanges for P and the row
// exchanges for Q, from the last step back to the first.
DoubleMatrix LuInverse(const kernel::Lu& lu);

// 1 x 1: 1. Rank n: d * X(i, j) for the determinant d and the inverse X. Rank n - 1 (only the
// last pivot zero): with d1 the pivots' product before the last (no sign), y = U11^-1 u by
// back substitution (y(q) = y(q) / U(q, q) for q descending, then y(i) = y(i) - U(i, q) * y(q)
// for i < q), z = [-(d1 * y); d1], w the last row of L^-1 (w(n-1) = 1, then for k descending
// w(j) = w(j) - L(k, j) * w(k) for j < k, from +0): element (i, j) is z(i) * w(j), negated
// for an odd count of exchanges, then the exchanges as for the inverse. Lower rank: zeros.
DoubleMatrix LuAdjoint(const kernel::Lu& lu);

} // namespace reference
