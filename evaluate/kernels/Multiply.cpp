#include "evaluate/kernels/Multiply.h"

#include "evaluate/kernels/Lanes.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace kernel {
namespace {

// Depth block: the rows k0..k1 - 1 of one column block of B stay in cache while every row of
// A passes over them.
constexpr std::int32_t kDepthBlock = 128;
// Column block: how many columns of B and R one pass covers, so that a depth block of B
// (128 x 256 doubles, 256 KB) fits in L2.
constexpr std::int32_t kColumnBlock = 256;

// r[j] = aik * b[j] + r[j] over one stretch of a row: the step every element takes for one k.
inline void AddScaledRow(double* __restrict r, const double* __restrict b, double aik,
                         std::int32_t count) {
    for (std::int32_t j = 0; j < count; ++j)
        r[j] = aik * b[j] + r[j];
}

// Four rows of R over columns [0, width) of a block, for k from k0 to k1 - 1. Each 4 x 4 tile
// keeps its partial sums in registers across the depth block; every element still takes its k
// in ascending order.
void MultiplyFourRows(double* r, std::size_t rStride, const double* a, std::size_t aStride,
                      const double* b, std::size_t bStride, std::int32_t width, std::int32_t k0,
                      std::int32_t k1) {
    const double* a0 = a;
    const double* a1 = a + aStride;
    const double* a2 = a + 2 * aStride;
    const double* a3 = a + 3 * aStride;
    double* r0 = r;
    double* r1 = r + rStride;
    double* r2 = r + 2 * rStride;
    double* r3 = r + 3 * rStride;
    std::int32_t j = 0;
    for (; j + 4 <= width; j += 4) {
        DoublePair c00 = LoadPair(r0 + j), c01 = LoadPair(r0 + j + 2);
        DoublePair c10 = LoadPair(r1 + j), c11 = LoadPair(r1 + j + 2);
        DoublePair c20 = LoadPair(r2 + j), c21 = LoadPair(r2 + j + 2);
        DoublePair c30 = LoadPair(r3 + j), c31 = LoadPair(r3 + j + 2);
        const double* bk = b + static_cast<std::size_t>(k0) * bStride + j;
        for (std::int32_t k = k0; k < k1; ++k, bk += bStride) {
            const DoublePair b0 = LoadPair(bk);
            const DoublePair b1 = LoadPair(bk + 2);
            const DoublePair x0 = Broadcast(a0[k]);
            c00 = x0 * b0 + c00;
            c01 = x0 * b1 + c01;
            const DoublePair x1 = Broadcast(a1[k]);
            c10 = x1 * b0 + c10;
            c11 = x1 * b1 + c11;
            const DoublePair x2 = Broadcast(a2[k]);
            c20 = x2 * b0 + c20;
            c21 = x2 * b1 + c21;
            const DoublePair x3 = Broadcast(a3[k]);
            c30 = x3 * b0 + c30;
            c31 = x3 * b1 + c31;
        }
        StorePair(r0 + j, c00), StorePair(r0 + j + 2, c01);
        StorePair(r1 + j, c10), StorePair(r1 + j + 2, c11);
        StorePair(r2 + j, c20), StorePair(r2 + j + 2, c21);
        StorePair(r3 + j, c30), StorePair(r3 + j + 2, c31);
    }
    for (std::int32_t k = k0; k < k1; ++k) {
        const double* bk = b + static_cast<std::size_t>(k) * bStride;
        AddScaledRow(r0 + j, bk + j, a0[k], width - j);
        AddScaledRow(r1 + j, bk + j, a1[k], width - j);
        AddScaledRow(r2 + j, bk + j, a2[k], width - j);
        AddScaledRow(r3 + j, bk + j, a3[k], width - j);
    }
}

} // namespace

DoubleMatrix Multiply(const DoubleMatrix& a, const DoubleMatrix& b) {
    assert(a.cols() == b.rows());
    const std::int32_t rows = a.rows();
    const std::int32_t inner = a.cols();
    const std::int32_t cols = b.cols();
    DoubleMatrix r(rows, cols, +0.0);
    // Depth blocks are taken in ascending order and each element keeps its partial sum in R
    // between them, so every element still sees k = 0, 1, ... in turn; only the order in which
    // different elements advance changes.
    for (std::int32_t j0 = 0; j0 < cols; j0 += kColumnBlock) {
        const std::int32_t width = std::min(kColumnBlock, cols - j0);
        for (std::int32_t k0 = 0; k0 < inner; k0 += kDepthBlock) {
            const std::int32_t k1 = std::min(k0 + kDepthBlock, inner);
            std::int32_t i = 0;
            for (; i + 4 <= rows; i += 4)
                MultiplyFourRows(r.rowData(i) + j0, cols, a.rowData(i), inner, b.rowData(0) + j0,
                                 cols, width, k0, k1);
            for (; i < rows; ++i) {
                double* rRow = r.rowData(i) + j0;
                const double* aRow = a.rowData(i);
                for (std::int32_t k = k0; k < k1; ++k)
                    AddScaledRow(rRow, b.rowData(k) + j0, aRow[k], width);
            }
        }
    }
    return r;
}

} // namespace kernel
