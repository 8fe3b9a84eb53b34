/*
 * Compares doubles by their 64-bit patterns, so a NaN equals an identical NaN. Matrices must agree
 * in size before any element is read.
 */
#include "support/Bits.h"

#include <bit>
#include <cstdint>

bool SameBits(double x, double y) {
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
}

bool SameBits(const DoubleMatrix& a, const DoubleMatrix& b) {
    if (a.rows() != b.rows() || a.cols() != b.cols())
        return false;
    for (std::int32_t i = 0; i < a.rows(); ++i)
        for (std::int32_t j = 0; j < a.cols(); ++j)
            if (!SameBits(a(i, j), b(i, j)))
                return false;
    return true;
}
