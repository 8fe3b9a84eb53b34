#pragma once

#include "evaluate/DoubleMatrix.h"

// The transpose of a: a.cols() x a.rows(), with T(i, j) = a(j, i).
DoubleMatrix TransposeOf(const DoubleMatrix& a);

// The product a x b, for a.cols() == b.rows(). Every element starts at +0.0 and takes
// a(i, k) * b(k, j) + R(i, j) for k from 0 upwards, each step rounded to a double.
DoubleMatrix MultiplyMatrices(const DoubleMatrix& a, const DoubleMatrix& b);

// The sum of the main diagonal of a square matrix: +0.0, then a(i, i) + t from row 0 down.
double TraceOf(const DoubleMatrix& a);
