/*
 * Subtracts `depth` successive products of packed multipliers and packed pivot rows from one tile
 * of 6 x 8 doubles, four lanes at a time. The tile is loaded into twelve vectors, takes all its
 * steps there and is stored once at the end, so a deeper update costs no further traffic on r.
 */
#include "evaluate/kernels/EliminationTiles.h"

#include <immintrin.h>

namespace kernel::elimination {

// Only this function is built for AVX2, so the rest of the program still runs on any x86-64
// CPU. The target has no FMA: each product and each difference is rounded on its own, in the
// order of the plain loop, r - f * u.
__attribute__((target("avx2"))) void SubtractTileAvx2(const double* f, const double* u,
                                                      std::int32_t depth, double* r,
                                                      std::size_t rStride) {
    double* r0 = r;
    double* r1 = r0 + rStride;
    double* r2 = r1 + rStride;
    double* r3 = r2 + rStride;
    double* r4 = r3 + rStride;
    double* r5 = r4 + rStride;
    // c31 is row 3, columns 4 to 7, and the others are named alike. The loads are unaligned ones
    // because r may start at any column of its matrix.
    __m256d c00 = _mm256_loadu_pd(r0), c01 = _mm256_loadu_pd(r0 + 4);
    __m256d c10 = _mm256_loadu_pd(r1), c11 = _mm256_loadu_pd(r1 + 4);
    __m256d c20 = _mm256_loadu_pd(r2), c21 = _mm256_loadu_pd(r2 + 4);
    __m256d c30 = _mm256_loadu_pd(r3), c31 = _mm256_loadu_pd(r3 + 4);
    __m256d c40 = _mm256_loadu_pd(r4), c41 = _mm256_loadu_pd(r4 + 4);
    __m256d c50 = _mm256_loadu_pd(r5), c51 = _mm256_loadu_pd(r5 + 4);
    // Step k reads f[6k] to f[6k + 5] and u[8k] to u[8k + 7]; k = 2 starts at f[12] and u[16]. The
    // steps must run upwards in k, since another order would round differently.
    for (std::int32_t k = 0; k < depth; ++k, f += kRows, u += kCols) {
        const __m256d u0 = _mm256_loadu_pd(u);
        const __m256d u1 = _mm256_loadu_pd(u + 4);
        // One x serves all six rows in turn: with the twelve of the tile and u0, u1 that makes 15
        // of the 16 vector registers, so nothing need spill. With f[3] = 2, u[5] = 3 and element
        // (3, 5) = 10, lane 1 of c31 becomes 10 - 2 * 3 = 4.
        __m256d x = _mm256_broadcast_sd(f);
        c00 = _mm256_sub_pd(c00, _mm256_mul_pd(x, u0));
        c01 = _mm256_sub_pd(c01, _mm256_mul_pd(x, u1));
        x = _mm256_broadcast_sd(f + 1);
        c10 = _mm256_sub_pd(c10, _mm256_mul_pd(x, u0));
        c11 = _mm256_sub_pd(c11, _mm256_mul_pd(x, u1));
        x = _mm256_broadcast_sd(f + 2);
        c20 = _mm256_sub_pd(c20, _mm256_mul_pd(x, u0));
        c21 = _mm256_sub_pd(c21, _mm256_mul_pd(x, u1));
        x = _mm256_broadcast_sd(f + 3);
        c30 = _mm256_sub_pd(c30, _mm256_mul_pd(x, u0));
        c31 = _mm256_sub_pd(c31, _mm256_mul_pd(x, u1));
        x = _mm256_broadcast_sd(f + 4);
        c40 = _mm256_sub_pd(c40, _mm256_mul_pd(x, u0));
        c41 = _mm256_sub_pd(c41, _mm256_mul_pd(x, u1));
        x = _mm256_broadcast_sd(f + 5);
        c50 = _mm256_sub_pd(c50, _mm256_mul_pd(x, u0));
        c51 = _mm256_sub_pd(c51, _mm256_mul_pd(x, u1));
    }
    // All 48 elements are written back, so r must have a full tile behind it; with depth 0 they
    // return unchanged.
    _mm256_storeu_pd(r0, c00), _mm256_storeu_pd(r0 + 4, c01);
    _mm256_storeu_pd(r1, c10), _mm256_storeu_pd(r1 + 4, c11);
    _mm256_storeu_pd(r2, c20), _mm256_storeu_pd(r2 + 4, c21);
    _mm256_storeu_pd(r3, c30), _mm256_storeu_pd(r3 + 4, c31);
    _mm256_storeu_pd(r4, c40), _mm256_storeu_pd(r4 + 4, c41);
    _mm256_storeu_pd(r5, c50), _mm256_storeu_pd(r5 + 4, c51);
}

} // namespace kernel::elimination
