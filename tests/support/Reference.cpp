#include "support/Reference.h"

namespace reference {
namespace {

// The columns p = n - k to n of rows p to n move one place left; column p goes to the end.
void RotateBlockColumns(DoubleMatrix& w, int n, int k) {
    const int p = n - k;
    for (int i = p; i <= n; ++i) {
        const double first = w(i, p);
        for (int c = p; c < n; ++c)
            w(i, c) = w(i, c + 1);
        w(i, n) = first;
    }
}

DoubleMatrix MinorOf(const DoubleMatrix& s, int r0, int c0) {
    DoubleMatrix minor(s.rows() - 1, s.cols() - 1);
    for (int a = 0; a < minor.rows(); ++a)
        for (int b = 0; b < minor.cols(); ++b)
            minor(a, b) = s(a < r0 ? a : a + 1, b < c0 ? b : b + 1);
    return minor;
}

} // namespace

DoubleMatrix Multiply(const DoubleMatrix& a, const DoubleMatrix& b) {
    DoubleMatrix r(a.rows(), b.cols());
    for (std::int32_t i = 0; i < a.rows(); ++i)
        for (std::int32_t j = 0; j < b.cols(); ++j) {
            r(i, j) = +0.0;
            for (std::int32_t k = 0; k < a.cols(); ++k)
                r(i, j) = a(i, k) * b(k, j) + r(i, j);
        }
    return r;
}

double Elimination::DeterminantOf(DoubleMatrix& w, int n, int k) {
    if (k == 0)
        return w(n, n);
    const int p = n - k;
    int turns = 0;
    while (w(p, p) == 0.0 && turns < k) {
        RotateBlockColumns(w, n, k);
        ++turns;
    }
    rotations += turns;
    if (w(p, p) == 0.0) {
        ++singularBlocks;
        return 0.0;
    }
    for (int j = p + 1; j <= n; ++j) {
        const double f = w(j, p) / w(p, p);
        for (int c = p; c <= n; ++c)
            w(j, c) = w(j, c) - f * w(p, c);
    }
    const double rest = DeterminantOf(w, n, k - 1);
    double value = w(p, p) * rest;
    // Each rotation is a cyclic shift of k + 1 columns, of sign (-1)^k.
    for (int t = 0; t < turns; ++t)
        value = (k % 2 == 0 ? 1.0 : -1.0) * value;
    return value;
}

double Elimination::Determinant(DoubleMatrix a) {
    return DeterminantOf(a, a.rows() - 1, a.rows() - 1);
}

DoubleMatrix Elimination::Cofactors(const DoubleMatrix& a) {
    const int n = a.rows();
    DoubleMatrix c(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double m = 1.0;
            if (n > 1) {
                DoubleMatrix minor = MinorOf(a, i, j);
                m = DeterminantOf(minor, n - 2, n - 2);
            }
            const double s = (i + j) % 2 == 0 ? 1.0 : -1.0;
            c(i, j) = s * m;
        }
    return c;
}

DoubleMatrix Adjoint(const DoubleMatrix& cofactors) {
    const int n = cofactors.rows();
    DoubleMatrix adjoint(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            adjoint(i, j) = cofactors(j, i);
    return adjoint;
}

DoubleMatrix Inverse(const DoubleMatrix& cofactors, double d) {
    const int n = cofactors.rows();
    DoubleMatrix inverse(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            inverse(i, j) = cofactors(j, i) / d;
    return inverse;
}

} // namespace reference
