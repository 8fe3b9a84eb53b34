/*
 * Carries out the inner arithmetic of the elimination on two layouts: panels stored by column,
 * with element (i, c) at panel[c * lanes + i], and strips of pivot rows stored by row, kCols
 * elements to a row. In a panel, the chunk update gives a few columns all the steps before them;
 * the panel step then divides by one pivot and carries that step to the columns on its right. The
 * strip routine solves a triangular system for the pivot rows, two rows at a time. Each algorithm
 * is written once over the vector width W, and an element takes its steps in ascending order at
 * either width.
 */
#include "evaluate/kernels/LuKernels.h"

#include "evaluate/kernels/Simd.h"

namespace kernel::lu {
namespace {

using tiles::kCols;

// The rows from c0 down of C columns from c0 on take the steps 0 to c0 - 1, whose pivot rows'
// elements of those columns are u[q * kChunk + c]. Each column keeps its own sums in
// registers while the multipliers of the steps stream past.
template <int W, int C>
[[gnu::always_inline]] inline void UpdateChunkRows(double* panel, std::ptrdiff_t lanes,
                                                   std::int32_t rows, std::int32_t c0,
                                                   const double* u) {
    using V = simd::Vector<W>;
    double* x = panel + c0 * lanes;
    // There is no scalar tail: the last vector may load and store up to W - 1 rows past the end,
    // so a column needs spare lanes there. With W = 4, c0 = 8 and rows = 13, the vectors start at
    // 8 and 12 and the second reaches row 15.
    for (std::int32_t i = c0; i < rows; i += W) {
        V sums[C];
#pragma GCC unroll 8
        for (int c = 0; c < C; ++c)
            simd::Load(sums[c], x + c * lanes + i);
        for (std::int32_t q = 0; q < c0; ++q) {
            V f;
            simd::Load(f, panel + q * lanes + i);
#pragma GCC unroll 8
            for (int c = 0; c < C; ++c)
                sums[c] = sums[c] - f * u[q * kChunk + c];
        }
#pragma GCC unroll 8
        for (int c = 0; c < C; ++c)
            simd::Store(x + c * lanes + i, sums[c]);
    }
}

// Columns 0 to c0 - 1 must already hold their finished multipliers below the diagonal. With c0 =
// 3, row 1 takes step 0 and row 2 takes steps 0 and 1 in the scalar loops; rows 3 and down then
// take steps 0, 1 and 2 as vectors.
template <int W>
[[gnu::always_inline]] inline void ChunkUpdateSteps(double* panel, std::ptrdiff_t lanes,
                                                    std::int32_t rows, std::int32_t c0,
                                                    std::int32_t c1) {
    // The pivot rows of the earlier steps first, each from the rows above it.
    for (std::int32_t i = 1; i < c0; ++i)
        for (std::int32_t q = 0; q < i; ++q) {
            const double f = panel[q * lanes + i];
            for (std::int32_t c = c0; c < c1; ++c) {
                double* x = panel + c * lanes;
                // x[q] is final here because q < i, so the rows must be finished from the top
                // down.
                x[i] = x[i] - f * x[q];
            }
        }
    // Room for kMostPanel steps, so c0 must not exceed that.
    double u[kChunk * kMostPanel];
    // Gathers the finished pivot rows side by side, so the inner loop reads one short run per step
    // instead of striding across columns. Places beyond c1 are filled with zero and not read by
    // the narrower cases.
    for (std::int32_t q = 0; q < c0; ++q)
        for (std::int32_t c = 0; c < kChunk; ++c)
            u[q * kChunk + c] = c0 + c < c1 ? panel[(c0 + c) * lanes + q] : 0.0;
    // The width becomes a template argument so that the column loops unroll in full. It must be 1
    // to 8, since any other value would be handled as eight columns.
    switch (c1 - c0) {
    case 1:
        return UpdateChunkRows<W, 1>(panel, lanes, rows, c0, u);
    case 2:
        return UpdateChunkRows<W, 2>(panel, lanes, rows, c0, u);
    case 3:
        return UpdateChunkRows<W, 3>(panel, lanes, rows, c0, u);
    case 4:
        return UpdateChunkRows<W, 4>(panel, lanes, rows, c0, u);
    case 5:
        return UpdateChunkRows<W, 5>(panel, lanes, rows, c0, u);
    case 6:
        return UpdateChunkRows<W, 6>(panel, lanes, rows, c0, u);
    case 7:
        return UpdateChunkRows<W, 7>(panel, lanes, rows, c0, u);
    default:
        return UpdateChunkRows<W, 8>(panel, lanes, rows, c0, u);
    }
}

template <int W>
[[gnu::always_inline]] inline void PanelStepSteps(double* panel, std::ptrdiff_t lanes,
                                                  std::int32_t rows, std::int32_t p,
                                                  std::int32_t c1) {
    using V = simd::Vector<W>;
    double* f = panel + p * lanes;
    // Must not be zero. The division below is kept as such, because multiplying by a rounded
    // reciprocal could change the last bit.
    const double pivot = f[p];
    for (std::int32_t i = p + 1; i < rows; i += W) {
        V x;
        simd::Load(x, f + i);
        simd::Store(f + i, x / pivot);
    }
    for (std::int32_t c = p + 1; c < c1; ++c) {
        double* x = panel + c * lanes;
        // Row p of column c is already final; the loop starts one row lower and leaves it so.
        const double u = x[p];
        for (std::int32_t i = p + 1; i < rows; i += W) {
            V xi, fi;
            simd::Load(xi, x + i);
            simd::Load(fi, f + i);
            simd::Store(x + i, xi - fi * u);
        }
    }
}

// Rows p to p + R - 1 (R is 1 or 2) of a packed strip of pivot rows: each takes the steps 0 to
// p - 1 in turn and its division, the second one then the step of the first and its division.
template <int W, int R>
[[gnu::always_inline]] inline void FinishPivotRows(double* strip, std::int32_t p,
                                                   std::int32_t depth, const double* g,
                                                   const double* divisors) {
    using V = simd::Vector<W>;
    // kCols must be a multiple of W, or the last columns of the strip would be left out.
    constexpr int kVectors = kCols / W;
    // The loops over lanes are unrolled in full, so that x lives in registers.
    V x[R][kVectors];
    const double* gRow[R];
#pragma GCC unroll 16
    for (int a = 0; a < R; ++a) {
        // g is stored by row with depth elements to each, so gRow[a][q] is the multiplier of step
        // q for row p + a.
        gRow[a] = g + static_cast<std::size_t>(p + a) * depth;
#pragma GCC unroll 16
        for (int l = 0; l < kVectors; ++l)
            simd::Load(x[a][l], strip + (p + a) * kCols + W * l);
    }
    // Both rows go through the earlier steps together, so each finished row q is loaded once for
    // the two.
    for (std::int32_t q = 0; q < p; ++q) {
        const double* u = strip + q * kCols;
#pragma GCC unroll 16
        for (int l = 0; l < kVectors; ++l) {
            V uq;
            simd::Load(uq, u + W * l);
#pragma GCC unroll 16
            for (int a = 0; a < R; ++a)
                x[a][l] = x[a][l] - gRow[a][q] * uq;
        }
    }
    // A null divisors stands for a unit diagonal, and the rows are then left undivided.
    if (divisors) {
#pragma GCC unroll 16
        for (int l = 0; l < kVectors; ++l)
            x[0][l] = x[0][l] / divisors[p];
    }
    // The second row needs row p after its division, which so far exists only in x[0]; the strip
    // still holds the old values until the stores at the end.
    if constexpr (R == 2) {
#pragma GCC unroll 16
        for (int l = 0; l < kVectors; ++l)
            x[1][l] = x[1][l] - gRow[1][p] * x[0][l];
        if (divisors) {
#pragma GCC unroll 16
            for (int l = 0; l < kVectors; ++l)
                x[1][l] = x[1][l] / divisors[p + 1];
        }
    }
#pragma GCC unroll 16
    for (int a = 0; a < R; ++a)
#pragma GCC unroll 16
        for (int l = 0; l < kVectors; ++l)
            simd::Store(strip + (p + a) * kCols + W * l, x[a][l]);
}

template <int W>
[[gnu::always_inline]] inline void PivotRowsSteps(double* strip, std::int32_t depth,
                                                  const double* g, const double* divisors) {
    // With depth = 5 the pairs are rows 0 and 1, then 2 and 3, and row 4 goes alone.
    std::int32_t p = 0;
    for (; p + 2 <= depth; p += 2)
        FinishPivotRows<W, 2>(strip, p, depth, g, divisors);
    if (p < depth)
        FinishPivotRows<W, 1>(strip, p, depth, g, divisors);
}

} // namespace

void ChunkUpdateSse2(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t c0,
                     std::int32_t c1) {
    ChunkUpdateSteps<simd::kSse2>(panel, lanes, rows, c0, c1);
}

void PanelStepSse2(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t p,
                   std::int32_t c1) {
    PanelStepSteps<simd::kSse2>(panel, lanes, rows, p, c1);
}

void PivotRowsSse2(double* strip, std::int32_t depth, const double* g, const double* divisors) {
    PivotRowsSteps<simd::kSse2>(strip, depth, g, divisors);
}

// Only this function and what is inlined into it use AVX2 instructions, so the caller must have
// checked that the CPU has them.
[[gnu::target("avx2")]] void ChunkUpdateAvx2(double* panel, std::ptrdiff_t lanes, std::int32_t rows,
                                             std::int32_t c0, std::int32_t c1) {
    ChunkUpdateSteps<simd::kAvx2>(panel, lanes, rows, c0, c1);
}

[[gnu::target("avx2")]] void PanelStepAvx2(double* panel, std::ptrdiff_t lanes, std::int32_t rows,
                                           std::int32_t p, std::int32_t c1) {
    PanelStepSteps<simd::kAvx2>(panel, lanes, rows, p, c1);
}

[[gnu::target("avx2")]] void PivotRowsAvx2(double* strip, std::int32_t depth, const double* g,
                                           const double* divisors) {
    PivotRowsSteps<simd::kAvx2>(strip, depth, g, divisors);
}

} // namespace kernel::lu
