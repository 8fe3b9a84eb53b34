#pragma once

#include "evaluate/DoubleMatrix.h"

// The element-by-element sum of two matrices of the same size.
DoubleMatrix AddMatrices(const DoubleMatrix& a, const DoubleMatrix& b);
