/*
 * Adds the product of two packed strips to one 6 x 8 tile of R with pairs of doubles. The left
 * four columns go through the whole depth first, then the right four, and both passes read the
 * same strips. The passes touch different columns of R, so neither depends on the other's result.
 */
#include "evaluate/kernels/Lanes.h"
#include "evaluate/kernels/MultiplyTiles.h"

namespace kernel::tiles {

// Sixteen registers of two doubles hold half a tile at a time, so the tile is done as two
// halves of kRows x 4, each over the whole depth.
void TileSse2(const double* a, const double* b, std::int32_t depth, double* r,
              std::size_t rStride) {
    // half is the first column of the pass: 0 for columns 0 to 3, then 4 for columns 4 to 7.
    for (std::int32_t half = 0; half < kCols; half += 4) {
        double* r0 = r + half;
        double* r1 = r0 + rStride;
        double* r2 = r1 + rStride;
        double* r3 = r2 + rStride;
        double* r4 = r3 + rStride;
        double* r5 = r4 + rStride;
        // Six rows of two pairs make twelve sums. With b0, b1 and x that is 15 of the 16
        // registers.
        DoublePair c00 = LoadPair(r0), c01 = LoadPair(r0 + 2);
        DoublePair c10 = LoadPair(r1), c11 = LoadPair(r1 + 2);
        DoublePair c20 = LoadPair(r2), c21 = LoadPair(r2 + 2);
        DoublePair c30 = LoadPair(r3), c31 = LoadPair(r3 + 2);
        DoublePair c40 = LoadPair(r4), c41 = LoadPair(r4 + 2);
        DoublePair c50 = LoadPair(r5), c51 = LoadPair(r5 + 2);
        // The strip a starts again for each half, as every column of the tile needs all its
        // elements.
        const double* ak = a;
        // bk starts half elements in but still advances by the full kCols: for half = 4, step k =
        // 1 reads b[12] to b[15].
        const double* bk = b + half;
        for (std::int32_t k = 0; k < depth; ++k, ak += kRows, bk += kCols) {
            const DoublePair b0 = LoadPair(bk);
            const DoublePair b1 = LoadPair(bk + 2);
            DoublePair x = Broadcast(ak[0]);
            c00 = x * b0 + c00;
            c01 = x * b1 + c01;
            x = Broadcast(ak[1]);
            c10 = x * b0 + c10;
            c11 = x * b1 + c11;
            x = Broadcast(ak[2]);
            c20 = x * b0 + c20;
            c21 = x * b1 + c21;
            x = Broadcast(ak[3]);
            c30 = x * b0 + c30;
            c31 = x * b1 + c31;
            x = Broadcast(ak[4]);
            c40 = x * b0 + c40;
            c41 = x * b1 + c41;
            x = Broadcast(ak[5]);
            c50 = x * b0 + c50;
            c51 = x * b1 + c51;
        }
        StorePair(r0, c00), StorePair(r0 + 2, c01);
        StorePair(r1, c10), StorePair(r1 + 2, c11);
        StorePair(r2, c20), StorePair(r2 + 2, c21);
        StorePair(r3, c30), StorePair(r3 + 2, c31);
        StorePair(r4, c40), StorePair(r4 + 2, c41);
        StorePair(r5, c50), StorePair(r5 + 2, c51);
    }
}

} // namespace kernel::tiles
