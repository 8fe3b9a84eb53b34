/*
 * Applies the same packed elimination steps to a 6 x 8 tile using pairs of doubles, first for
 * columns 0 to 3 and then for columns 4 to 7. No element depends on another of the tile, so
 * finishing one half before the other starts leaves each element's sequence of rounded operations,
 * and so its bits, as in a column by column loop.
 */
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
        // Both halves need the same multipliers, so fk starts again at f, while uk starts at the
        // half's own columns.
        const double* fk = f;
        const double* uk = u + half;
        // uk still moves by the whole kCols, passing over the other half's columns: for half = 4
        // and k = 1 it points at u[12], column 4 of step 1.
        for (std::int32_t k = 0; k < depth; ++k, fk += kRows, uk += kCols) {
            const DoublePair u0 = LoadPair(uk);
            const DoublePair u1 = LoadPair(uk + 2);
            // The twelve pairs of the half, u0, u1 and x take 15 registers, which leaves one for
            // the product.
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

} // namespace kernel::elimination
