/*
 * Updates one 6 x 8 tile of R from two packed strips, adding products for the multiplication or
 * subtracting them for the elimination. TileSteps holds the only loop, with the lane width and the
 * step as template arguments, and the four functions at the end each fix one pair of them. All
 * elements of the tile are loaded and stored, so r must point to a complete tile.
 */
#include "evaluate/kernels/Tiles.h"

#include "evaluate/kernels/Simd.h"

namespace kernel::tiles {
namespace {

// The step of the product. r is a reference to the caller's running sum, so the result of step k
// is the input of step k + 1.
struct MultiplyAdd {
    template <class V> [[gnu::always_inline]] static void Step(V& r, double x, const V& y) {
        r = x * y + r;
    }
};

// The step of the elimination: the product is formed first and then taken from r, with the same
// calling form as MultiplyAdd so that TileSteps can use either.
struct Subtract {
    template <class V> [[gnu::always_inline]] static void Step(V& r, double x, const V& y) {
        r = r - x * y;
    }
};

// Two vectors of each of the kRows rows stay in registers over the whole depth, 12 of the 16,
// so a pass covers 2 W columns: the whole tile with four lanes, half of it with two.
template <int W, class S>
[[gnu::always_inline]] inline void TileSteps(const double* left, const double* top,
                                             std::int32_t depth, double* r, std::size_t rStride) {
    using V = simd::Vector<W>;
    // With W = 4 the loop runs once; with W = 2 it runs for j0 = 0 and j0 = 4.
    for (std::int32_t j0 = 0; j0 < kCols; j0 += 2 * W) {
        V c[kRows][2];
#pragma GCC unroll 6
        // Full unrolling turns the indices of c into constants, which lets its elements live in
        // registers and not in an array in memory.
        for (std::int32_t i = 0; i < kRows; ++i) {
            simd::Load(c[i][0], r + i * rStride + j0);
            simd::Load(c[i][1], r + i * rStride + j0 + W);
        }
        // Each pass reads left from its start, but top from its own first column. Both then
        // advance by a whole packed step, so for j0 = 4 step k = 1 reads top[12] to top[15].
        const double* x = left;
        const double* y = top + j0;
        for (std::int32_t k = 0; k < depth; ++k, x += kRows, y += kCols) {
            V y0, y1;
            simd::Load(y0, y);
            simd::Load(y1, y + W);
#pragma GCC unroll 6
            for (std::int32_t i = 0; i < kRows; ++i) {
                S::Step(c[i][0], x[i], y0);
                S::Step(c[i][1], x[i], y1);
            }
        }
#pragma GCC unroll 6
        for (std::int32_t i = 0; i < kRows; ++i) {
            // R is written only here, after the last step, so during the pass its memory still
            // holds the old values.
            simd::Store(r + i * rStride + j0, c[i][0]);
            simd::Store(r + i * rStride + j0 + W, c[i][1]);
        }
    }
}

} // namespace

void MultiplyAddSse2(const double* a, const double* b, std::int32_t depth, double* r,
                     std::size_t rStride) {
    TileSteps<simd::kSse2, MultiplyAdd>(a, b, depth, r, rStride);
}

// The attribute covers the inlined TileSteps as well, which is why the body must be inlined and
// not called.
[[gnu::target("avx2")]] void MultiplyAddAvx2(const double* a, const double* b, std::int32_t depth,
                                             double* r, std::size_t rStride) {
    TileSteps<simd::kAvx2, MultiplyAdd>(a, b, depth, r, rStride);
}

void SubtractSse2(const double* f, const double* u, std::int32_t depth, double* r,
                  std::size_t rStride) {
    TileSteps<simd::kSse2, Subtract>(f, u, depth, r, rStride);
}

[[gnu::target("avx2")]] void SubtractAvx2(const double* f, const double* u, std::int32_t depth,
                                          double* r, std::size_t rStride) {
    TileSteps<simd::kAvx2, Subtract>(f, u, depth, r, rStride);
}

} // namespace kernel::tiles
