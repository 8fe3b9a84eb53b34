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
    __m256d c00 = _mm256_loadu_pd(r0), c01 = _mm256_loadu_pd(r0 + 4);
    __m256d c10 = _mm256_loadu_pd(r1), c11 = _mm256_loadu_pd(r1 + 4);
    __m256d c20 = _mm256_loadu_pd(r2), c21 = _mm256_loadu_pd(r2 + 4);
    __m256d c30 = _mm256_loadu_pd(r3), c31 = _mm256_loadu_pd(r3 + 4);
    __m256d c40 = _mm256_loadu_pd(r4), c41 = _mm256_loadu_pd(r4 + 4);
    __m256d c50 = _mm256_loadu_pd(r5), c51 = _mm256_loadu_pd(r5 + 4);
    for (std::int32_t k = 0; k < depth; ++k, f += kRows, u += kCols) {
        const __m256d u0 = _mm256_loadu_pd(u);
        const __m256d u1 = _mm256_loadu_pd(u + 4);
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
    _mm256_storeu_pd(r0, c00), _mm256_storeu_pd(r0 + 4, c01);
    _mm256_storeu_pd(r1, c10), _mm256_storeu_pd(r1 + 4, c11);
    _mm256_storeu_pd(r2, c20), _mm256_storeu_pd(r2 + 4, c21);
    _mm256_storeu_pd(r3, c30), _mm256_storeu_pd(r3 + 4, c31);
    _mm256_storeu_pd(r4, c40), _mm256_storeu_pd(r4 + 4, c41);
    _mm256_storeu_pd(r5, c50), _mm256_storeu_pd(r5 + 4, c51);
}

namespace {

// Rows for the small blocks of the cofactors, built for AVX2 like the tile above.
template <std::int32_t Steps>
__attribute__((target("avx2"))) void SubtractRows(double* x, const double* u, std::ptrdiff_t stride,
                                                  const double* f, std::int32_t len) {
    __m256d ff[Steps];
#pragma GCC unroll 8
    for (std::int32_t s = 0; s < Steps; ++s)
        ff[s] = _mm256_set1_pd(f[s]);
    std::int32_t c = 0;
    for (; c + 8 <= len; c += 8) {
        __m256d a = _mm256_loadu_pd(x + c);
        __m256d b = _mm256_loadu_pd(x + c + 4);
#pragma GCC unroll 8
        for (std::int32_t s = 0; s < Steps; ++s) {
            const double* us = u + s * stride + c;
            a = _mm256_sub_pd(a, _mm256_mul_pd(ff[s], _mm256_loadu_pd(us)));
            b = _mm256_sub_pd(b, _mm256_mul_pd(ff[s], _mm256_loadu_pd(us + 4)));
        }
        _mm256_storeu_pd(x + c, a);
        _mm256_storeu_pd(x + c + 4, b);
    }
    for (; c + 4 <= len; c += 4) {
        __m256d a = _mm256_loadu_pd(x + c);
#pragma GCC unroll 8
        for (std::int32_t s = 0; s < Steps; ++s)
            a = _mm256_sub_pd(a, _mm256_mul_pd(ff[s], _mm256_loadu_pd(u + s * stride + c)));
        _mm256_storeu_pd(x + c, a);
    }
    for (; c < len; ++c) {
        double a = x[c];
#pragma GCC unroll 8
        for (std::int32_t s = 0; s < Steps; ++s)
            a = a - f[s] * u[s * stride + c];
        x[c] = a;
    }
}

} // namespace

__attribute__((target("avx2"))) void SubtractRowStepsAvx2(double* x, const double* u,
                                                          std::ptrdiff_t stride, const double* f,
                                                          std::int32_t steps, std::int32_t len) {
    switch (steps) {
    case 1:
        return SubtractRows<1>(x, u, stride, f, len);
    case 2:
        return SubtractRows<2>(x, u, stride, f, len);
    case 3:
        return SubtractRows<3>(x, u, stride, f, len);
    case 4:
        return SubtractRows<4>(x, u, stride, f, len);
    case 5:
        return SubtractRows<5>(x, u, stride, f, len);
    case 6:
        return SubtractRows<6>(x, u, stride, f, len);
    case 7:
        return SubtractRows<7>(x, u, stride, f, len);
    default:
        return SubtractRows<8>(x, u, stride, f, len);
    }
}

__attribute__((target("avx2"))) void PanelStepAvx2(double* f, double pivot, double* x,
                                                   std::ptrdiff_t lanes, const double* u,
                                                   std::int32_t columns, std::int32_t count) {
    const __m256d pp = _mm256_set1_pd(pivot);
    for (std::int32_t r = 0; r < count; r += 4)
        _mm256_storeu_pd(f + r, _mm256_div_pd(_mm256_loadu_pd(f + r), pp));
    for (std::int32_t c = 0; c < columns; ++c) {
        double* xc = x + c * lanes;
        const __m256d uc = _mm256_set1_pd(u[c]);
        for (std::int32_t r = 0; r < count; r += 4)
            _mm256_storeu_pd(xc + r, _mm256_sub_pd(_mm256_loadu_pd(xc + r),
                                                   _mm256_mul_pd(_mm256_loadu_pd(f + r), uc)));
    }
}

} // namespace kernel::elimination
