#pragma once

#include "evaluate/DoubleMatrix.h"

// The arithmetic of the operations written out plainly, one rounded step after another in the
// order the calculator defines, apart from the kernels: the tests hold each kernel to its bits
// and the benchmarks measure it against them.
namespace reference {

// The product element by element: each starts at +0.0 and takes a(i, k) * b(k, j) + r for k
// ascending.
DoubleMatrix Multiply(const DoubleMatrix& a, const DoubleMatrix& b);

// The elimination as a plain recursion that rotates a zero pivot's block one column at a time.
// It counts the rotations and the singular blocks it meets, so that a test can show that its
// matrices reach those paths.
struct Elimination {
    int rotations = 0;
    int singularBlocks = 0;

    double Determinant(DoubleMatrix a);
    // C(i, j) = (-1)^(i + j) * det(a without row i and column j); 1 for a 1 x 1 matrix.
    DoubleMatrix Cofactors(const DoubleMatrix& a);

private:
    double DeterminantOf(DoubleMatrix& w, int n, int k);
};

// adjoint(i, j) = cofactors(j, i).
DoubleMatrix Adjoint(const DoubleMatrix& cofactors);

// inverse(i, j) = cofactors(j, i) / d.
DoubleMatrix Inverse(const DoubleMatrix& cofactors, double d);

} // namespace reference
