#pragma once

#include "evaluate/DoubleMatrix.h"

// The sums in doubles: of two matrices element by element, and down a matrix's diagonal.
namespace kernel {

// The element-by-element sum of two matrices of the same size.
DoubleMatrix Add(const DoubleMatrix& a, const DoubleMatrix& b);

// The sum of the main diagonal of a square matrix: +0.0, then a(i, i) + t from row 0 down.
double Trace(const DoubleMatrix& a);

} // namespace kernel
