/*
 * Adds the product of two packed strips to one 6 x 8 tile of R, four doubles at a time. The tile's
 * twelve sums are loaded from R once, stay in registers while k runs over the depth, and go back
 * to R at the end. All 48 elements are read and written whatever the depth, so r must point to a
 * complete tile.
 */
#include "evaluate/kernels/MultiplyTiles.h"

#include <immintrin.h>

namespace kernel::tiles {

// Only this function is built for AVX2, so the rest of the program still runs on any x86-64
// CPU. The target has no FMA: each product and each sum is rounded on its own.
__attribute__((target("avx2"))) void TileAvx2(const double* a, const double* b, std::int32_t depth,
                                              double* r, std::size_t rStride) {
    // rStride counts doubles, not bytes. The last element touched is r[5 * rStride + 7].
    double* r0 = r;
    double* r1 = r0 + rStride;
    double* r2 = r1 + rStride;
    double* r3 = r2 + rStride;
    double* r4 = r3 + rStride;
    double* r5 = r4 + rStride;
    __m256d c00 = _mm256_loadu_pd(r0), c01 = _mm256_loadu_pd(r0 + 4);
    __m256d c10 = _mm256_loadu_pd(r1), c11 = _mm256_loadu_pd(r1 + 4);
    __m256d c20 = _mm256_loadu_pd(r2), c21 = _mm256_loadu_pd(r2 + 4);
    __m256d c30 = _mm256_loadu_pd(r3), c31 = _mm256_loadu_pd(r3 + 4);
    __m256d c40 = _mm256_loadu_pd(r4), c41 = _mm256_loadu_pd(r4 + 4);
    __m256d c50 = _mm256_loadu_pd(r5), c51 = _mm256_loadu_pd(r5 + 4);
    // Each step uses up one column of six from a and one row of eight from b: at k = 2 they are
    // read from a[12] and b[16]. With depth 0 the tile is written back as it was loaded.
    for (std::int32_t k = 0; k < depth; ++k, a += kRows, b += kCols) {
        // Twelve sums, these two and x take 15 of the 16 vector registers, so nothing has to go
        // through memory inside the loop.
        const __m256d b0 = _mm256_loadu_pd(b);
        const __m256d b1 = _mm256_loadu_pd(b + 4);
        // One element of a is put in all four lanes and meets both halves of the row of b, which
        // gives row 0 of the tile its step k.
        __m256d x = _mm256_broadcast_sd(a);
        c00 = _mm256_add_pd(_mm256_mul_pd(x, b0), c00);
        c01 = _mm256_add_pd(_mm256_mul_pd(x, b1), c01);
        x = _mm256_broadcast_sd(a + 1);
        c10 = _mm256_add_pd(_mm256_mul_pd(x, b0), c10);
        c11 = _mm256_add_pd(_mm256_mul_pd(x, b1), c11);
        x = _mm256_broadcast_sd(a + 2);
        c20 = _mm256_add_pd(_mm256_mul_pd(x, b0), c20);
        c21 = _mm256_add_pd(_mm256_mul_pd(x, b1), c21);
        x = _mm256_broadcast_sd(a + 3);
        c30 = _mm256_add_pd(_mm256_mul_pd(x, b0), c30);
        c31 = _mm256_add_pd(_mm256_mul_pd(x, b1), c31);
        x = _mm256_broadcast_sd(a + 4);
        c40 = _mm256_add_pd(_mm256_mul_pd(x, b0), c40);
        c41 = _mm256_add_pd(_mm256_mul_pd(x, b1), c41);
        x = _mm256_broadcast_sd(a + 5);
        c50 = _mm256_add_pd(_mm256_mul_pd(x, b0), c50);
        c51 = _mm256_add_pd(_mm256_mul_pd(x, b1), c51);
    }
    _mm256_storeu_pd(r0, c00), _mm256_storeu_pd(r0 + 4, c01);
    _mm256_storeu_pd(r1, c10), _mm256_storeu_pd(r1 + 4, c11);
    _mm256_storeu_pd(r2, c20), _mm256_storeu_pd(r2 + 4, c21);
    _mm256_storeu_pd(r3, c30), _mm256_storeu_pd(r3 + 4, c31);
    _mm256_storeu_pd(r4, c40), _mm256_storeu_pd(r4 + 4, c41);
    _mm256_storeu_pd(r5, c50), _mm256_storeu_pd(r5 + 4, c51);
}

} // namespace kernel::tiles
