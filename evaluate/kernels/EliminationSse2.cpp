#include "evaluate/kernels/EliminationTiles.h"
#include "evaluate/kernels/Lanes.h"

namespace kernel::elimination {

// Sixteen registers of two doubles hold half a tile at a time, so the tile is done as two
// halves of kRows x 4, each over the whole depth.
void SubtractTileSse2(const double* f, const double* u, std::int32_t depth, double* r,
                      std::size_t rStride) {
    for (std::int32_t half = 0; half < kCols; half += 4) {
        double* r0 = r + half;
        double* r1 = r0 + rStride;
        double* r2 = r1 + rStride;
        double* r3 = r2 + rStride;
        double* r4 = r3 + rStride;
        double* r5 = r4 + rStride;
        DoublePair c00 = LoadPair(r0), c01 = LoadPair(r0 + 2);
        DoublePair c10 = LoadPair(r1), c11 = LoadPair(r1 + 2);
        DoublePair c20 = LoadPair(r2), c21 = LoadPair(r2 + 2);
        DoublePair c30 = LoadPair(r3), c31 = LoadPair(r3 + 2);
        DoublePair c40 = LoadPair(r4), c41 = LoadPair(r4 + 2);
        DoublePair c50 = LoadPair(r5), c51 = LoadPair(r5 + 2);
        const double* fk = f;
        const double* uk = u + half;
        for (std::int32_t k = 0; k < depth; ++k, fk += kRows, uk += kCols) {
            const DoublePair u0 = LoadPair(uk);
            const DoublePair u1 = LoadPair(uk + 2);
            DoublePair x = Broadcast(fk[0]);
            c00 = c00 - x * u0;
            c01 = c01 - x * u1;
            x = Broadcast(fk[1]);
            c10 = c10 - x * u0;
            c11 = c11 - x * u1;
            x = Broadcast(fk[2]);
            c20 = c20 - x * u0;
            c21 = c21 - x * u1;
            x = Broadcast(fk[3]);
            c30 = c30 - x * u0;
            c31 = c31 - x * u1;
            x = Broadcast(fk[4]);
            c40 = c40 - x * u0;
            c41 = c41 - x * u1;
            x = Broadcast(fk[5]);
            c50 = c50 - x * u0;
            c51 = c51 - x * u1;
        }
        StorePair(r0, c00), StorePair(r0 + 2, c01);
        StorePair(r1, c10), StorePair(r1 + 2, c11);
        StorePair(r2, c20), StorePair(r2 + 2, c21);
        StorePair(r3, c30), StorePair(r3 + 2, c31);
        StorePair(r4, c40), StorePair(r4 + 2, c41);
        StorePair(r5, c50), StorePair(r5 + 2, c51);
    }
}

namespace {

// Rows for the small blocks of the cofactors: one row in registers while up to kMostRowSteps
// pivot rows stream past it.
template <std::int32_t Steps>
void SubtractRows(double* x, const double* u, std::ptrdiff_t stride, const double* f,
                  std::int32_t len) {
    DoublePair ff[Steps];
#pragma GCC unroll 8
    for (std::int32_t s = 0; s < Steps; ++s)
        ff[s] = Broadcast(f[s]);
    std::int32_t c = 0;
    for (; c + 4 <= len; c += 4) {
        DoublePair a = LoadPair(x + c);
        DoublePair b = LoadPair(x + c + 2);
#pragma GCC unroll 8
        for (std::int32_t s = 0; s < Steps; ++s) {
            const double* us = u + s * stride + c;
            a = a - ff[s] * LoadPair(us);
            b = b - ff[s] * LoadPair(us + 2);
        }
        StorePair(x + c, a);
        StorePair(x + c + 2, b);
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

void SubtractRowStepsSse2(double* x, const double* u, std::ptrdiff_t stride, const double* f,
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

void PanelStepSse2(double* f, double pivot, double* x, std::ptrdiff_t lanes, const double* u,
                   std::int32_t columns, std::int32_t count) {
    const DoublePair pp = Broadcast(pivot);
    for (std::int32_t r = 0; r < count; r += 2)
        StorePair(f + r, LoadPair(f + r) / pp);
    for (std::int32_t c = 0; c < columns; ++c) {
        double* xc = x + c * lanes;
        const DoublePair uc = Broadcast(u[c]);
        for (std::int32_t r = 0; r < count; r += 2)
            StorePair(xc + r, LoadPair(xc + r) - LoadPair(f + r) * uc);
    }
}

} // namespace kernel::elimination
