#pragma once

#include "evaluate/DoubleMatrix.h"

namespace kernel {

// The product a x b, for a.cols() == b.rows(). Every element starts at +0.0 and takes
// a(i, k) * b(k, j) + R(i, j) for k from 0 upwards, each step rounded to a double.
DoubleMatrix Multiply(const DoubleMatrix& a, const DoubleMatrix& b);

} // namespace kernel
