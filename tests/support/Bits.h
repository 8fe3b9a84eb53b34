#pragma once

#include "evaluate/DoubleMatrix.h"

// Equality of doubles bit for bit: a zero of negative sign differs from +0.0, where == and a
// fuzzy QCOMPARE would let a change in the order of the operations pass.
bool SameBits(double x, double y);

// The same size and every element the same bits.
bool SameBits(const DoubleMatrix& a, const DoubleMatrix& b);
