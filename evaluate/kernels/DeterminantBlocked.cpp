#include "evaluate/kernels/DeterminantBlocked.h"

#include "evaluate/kernels/Cpu.h"
#include "evaluate/kernels/Elimination.h"
#include "evaluate/kernels/EliminationTiles.h"
#include "evaluate/kernels/Lanes.h"
#include "evaluate/kernels/Layout.h"
#include "evaluate/kernels/TileWork.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

// The plain loop takes, for each pivot p in turn, the multiplier f = w(j, p) / w(p, p) of every
// row j below it and subtracts f times row p from row j. Element (i, c) thus sees
// w(i, c) = w(i, c) - f(i, p) * w(p, c) for p = 0, 1, ... below min(i, c), each rounded, with
// row p as the earlier steps left it. Here the steps are taken a panel of pivots at a time:
// the panel's own block is factored step by step, then its pivot rows, its multipliers and the
// trailing block are brought up to date, each element still through the same steps in the
// same order. The multiplier f(i, p) is kept in w(i, p), which no later step reads.
namespace kernel {
namespace {

using elimination::kCols;
using elimination::kRows;

// Pivots per panel by default, the depth of the trailing tiles: enough steps per pass over the
// trailing block that a large one is not held up by memory (each pass reads and writes it
// whole), few enough that the panel's own step-by-step work stays small beside it.
constexpr std::int32_t kPanel = 96;
// Row block: the packed multipliers of 36 rows over a panel (36 x 96 doubles, 27 KB) stay in
// L1 while the pivot-row strips pass over them.
constexpr std::int32_t kRowBlock = 6 * kRows;
// Narrowest column block that is split off as a piece of work of its own for the threads.
constexpr std::int32_t kMinColumnBlock = 8 * kCols;
// Pieces of work per thread, so that threads that finish early take the rest.
constexpr std::int64_t kItemsPerThread = 4;
// Multiply-subtracts one thread does in the time it takes to start another (about 100 us);
// an update of s steps gains from about sqrt(s / kStartCost) threads.
constexpr double kStartCost = 5.5e5;

// dst[c] = dst[c] - f * src[c] for c from 0 to len - 1, as the plain loop rounds it.
void SubtractMultiple(double* __restrict dst, const double* __restrict src, double f,
                      std::int32_t len) {
    const DoublePair ff = Broadcast(f);
    std::int32_t c = 0;
    for (; c + 2 <= len; c += 2)
        StorePair(dst + c, LoadPair(dst + c) - ff * LoadPair(src + c));
    for (; c < len; ++c)
        dst[c] = dst[c] - f * src[c];
}

// Takes the steps k0 to k1 - 1 within the panel's own block, rows and columns k0 to k1 - 1, row
// by row: each row takes every earlier step of the panel before the next row starts. Gives the
// first row j > k0 whose pivot w(j, j) comes out zero, its row then taken too, or k1.
std::int32_t FactorPanelBlock(DoubleMatrix& w, std::int32_t k0, std::int32_t k1) {
    for (std::int32_t j = k0 + 1; j < k1; ++j) {
        double* row = w.rowData(j);
        for (std::int32_t q = k0; q < j; ++q) {
            const double f = row[q] / w(q, q);
            row[q] = f;
            SubtractMultiple(row + q + 1, w.rowData(q) + q + 1, f, k1 - q - 1);
        }
        if (row[j] == 0.0)
            return j;
    }
    return k1;
}

// The panel's block as it was before FactorPanelBlock, to go back to when a zero pivot at row j
// ends the panel early: the steps k0 to j - 1 stay taken in rows and columns k0 to j - 1, and
// every other element of the block returns to its value before them.
class SavedBlock {
public:
    void Save(const DoubleMatrix& w, std::int32_t k0, std::int32_t k1) {
        k0_ = k0;
        size_ = k1 - k0;
        values_.resize(static_cast<std::size_t>(size_) * size_);
        for (std::int32_t i = 0; i < size_; ++i)
            std::copy_n(w.rowData(k0 + i) + k0, size_, values_.data() + i * size_);
    }

    void RestoreFrom(DoubleMatrix& w, std::int32_t j) const {
        const std::int32_t kept = j - k0_;
        for (std::int32_t i = 0; i < size_; ++i) {
            const std::int32_t from = i < kept ? kept : 0;
            std::copy_n(values_.data() + i * size_ + from, size_ - from,
                        w.rowData(k0_ + i) + k0_ + from);
        }
    }

private:
    std::int32_t k0_ = 0;
    std::int32_t size_ = 0;
    std::vector<double> values_;
};

// Columns c to c + C - 1 (C is 1 or 2) of S packed multiplier strips of kRows rows each, in
// lanes side by side: each column takes the panel's steps 0 to c - 1 in turn, the second one
// then the step of the first, and each is divided by its pivot into the multipliers of its
// step. The steps' pivot rows are in the panel's block of w, which FactorPanelBlock finished.
template <int S, int C>
void FinishColumns(const DoubleMatrix& w, std::int32_t k0, std::int32_t c, double* const* strips) {
    constexpr int kPairs = kRows / 2;
    constexpr int kLanes = S * kPairs;
    // The loops over lanes are unrolled in full, so that x lives in registers.
    DoublePair x[C][kLanes];
#pragma GCC unroll 16
    for (int a = 0; a < C; ++a)
#pragma GCC unroll 16
        for (int s = 0; s < S; ++s)
#pragma GCC unroll 16
            for (int l = 0; l < kPairs; ++l)
                x[a][s * kPairs + l] = LoadPair(strips[s] + (c + a) * kRows + 2 * l);
    for (std::int32_t q = 0; q < c; ++q) {
        const double* u = w.rowData(k0 + q) + k0 + c;
        DoublePair uu[C];
#pragma GCC unroll 16
        for (int a = 0; a < C; ++a)
            uu[a] = Broadcast(u[a]);
#pragma GCC unroll 16
        for (int s = 0; s < S; ++s)
#pragma GCC unroll 16
            for (int l = 0; l < kPairs; ++l) {
                const DoublePair f = LoadPair(strips[s] + q * kRows + 2 * l);
#pragma GCC unroll 16
                for (int a = 0; a < C; ++a)
                    x[a][s * kPairs + l] = x[a][s * kPairs + l] - f * uu[a];
            }
    }
#pragma GCC unroll 16
    for (int a = 0; a < C; ++a) {
        if (a == 1) {
            const DoublePair u = Broadcast(w(k0 + c, k0 + c + 1));
#pragma GCC unroll 16
            for (int g = 0; g < kLanes; ++g)
                x[1][g] = x[1][g] - x[0][g] * u;
        }
        const DoublePair pivot = Broadcast(w(k0 + c + a, k0 + c + a));
#pragma GCC unroll 16
        for (int g = 0; g < kLanes; ++g)
            x[a][g] = x[a][g] / pivot;
#pragma GCC unroll 16
        for (int s = 0; s < S; ++s)
#pragma GCC unroll 16
            for (int l = 0; l < kPairs; ++l)
                StorePair(strips[s] + (c + a) * kRows + 2 * l, x[a][s * kPairs + l]);
    }
}

// All depth columns of S packed multiplier strips, two columns at a time: each column waits on
// the division of the one before it, and two columns of two strips keep twelve independent
// sums under way meanwhile.
template <int S>
void FinishStrips(const DoubleMatrix& w, std::int32_t k0, std::int32_t depth,
                  double* const* strips) {
    std::int32_t c = 0;
    for (; c + 2 <= depth; c += 2)
        FinishColumns<S, 2>(w, k0, c, strips);
    if (c < depth)
        FinishColumns<S, 1>(w, k0, c, strips);
}

// Rows p to p + R - 1 (R is 1 or 2) of a packed strip of the panel's pivot rows: each takes the
// panel's steps 0 to p - 1 in turn, the second one then the step of the first. The multipliers
// of the pivot rows are in the panel's block of w.
template <int R>
void FinishPivotRows(const DoubleMatrix& w, std::int32_t k0, std::int32_t p, double* strip) {
    constexpr int kPairs = kCols / 2;
    // The loops over lanes are unrolled in full, so that x lives in registers.
    DoublePair x[R][kPairs];
    const double* f[R];
#pragma GCC unroll 16
    for (int a = 0; a < R; ++a) {
        f[a] = w.rowData(k0 + p + a) + k0;
#pragma GCC unroll 16
        for (int l = 0; l < kPairs; ++l)
            x[a][l] = LoadPair(strip + (p + a) * kCols + 2 * l);
    }
    for (std::int32_t q = 0; q < p; ++q) {
        const double* u = strip + q * kCols;
        DoublePair ff[R];
#pragma GCC unroll 16
        for (int a = 0; a < R; ++a)
            ff[a] = Broadcast(f[a][q]);
#pragma GCC unroll 16
        for (int l = 0; l < kPairs; ++l) {
            const DoublePair uq = LoadPair(u + 2 * l);
#pragma GCC unroll 16
            for (int a = 0; a < R; ++a)
                x[a][l] = x[a][l] - ff[a] * uq;
        }
    }
    if (R == 2) {
        const DoublePair ff = Broadcast(f[R - 1][p]);
#pragma GCC unroll 16
        for (int l = 0; l < kPairs; ++l)
            x[R - 1][l] = x[R - 1][l] - ff * x[0][l];
    }
#pragma GCC unroll 16
    for (int a = 0; a < R; ++a)
#pragma GCC unroll 16
        for (int l = 0; l < kPairs; ++l)
            StorePair(strip + (p + a) * kCols + 2 * l, x[a][l]);
}

// The steps k0 to k1 - 1 for everything outside the panel's own block, which FactorPanelBlock
// has finished: the pivot rows right of it, the multipliers below it, and the trailing block,
// rows and columns k1 to n - 1. The pieces of work for the threads are first the groups of
// pivot-row strips, then the row blocks of multipliers, then the trailing block cut into row
// blocks times column blocks; a piece of the trailing block that finds what it needs still
// under way waits for it, or makes it when no thread has begun it.
class TrailingUpdate {
public:
    TrailingUpdate(DoubleMatrix& w, elimination::Tile tile, std::int32_t panel)
        : w_(w), tile_(tile),
          packedF_(
              AllocateDoubles(static_cast<std::size_t>(CeilDiv(w.rows(), kRows)) * kRows * panel)),
          packedU_(
              AllocateDoubles(static_cast<std::size_t>(CeilDiv(w.rows(), kCols)) * kCols * panel)) {
    }

    // Shares the update of the steps k0 to k1 - 1 among up to `threads` threads; false when
    // keepGoing stopped it.
    bool Run(std::int32_t k0, std::int32_t k1, unsigned threads, const KeepGoing& keepGoing) {
        k0_ = k0;
        k1_ = k1;
        depth_ = k1 - k0;
        size_ = w_.rows() - k1;
        rowStrips_ = CeilDiv(size_, kRows);
        columnStrips_ = CeilDiv(size_, kCols);
        rowBlocks_ = CeilDiv(size_, kRowBlock);
        columnGroups_ = CeilDiv(columnStrips_, kGroupStrips);
        std::int32_t columnBlocks = 1;
        if (threads > 1) {
            const std::int64_t wanted = kItemsPerThread * threads;
            const std::int64_t most = std::max(1, size_ / kMinColumnBlock);
            columnBlocks = static_cast<std::int32_t>(
                std::clamp<std::int64_t>((wanted + rowBlocks_ - 1) / rowBlocks_, 1, most));
        }
        stripsPerBlock_ = CeilDiv(columnStrips_, columnBlocks);
        columnBlocks_ = CeilDiv(columnStrips_, stripsPerBlock_);
        std::vector<std::once_flag> columnsReady(static_cast<std::size_t>(columnGroups_));
        std::vector<std::once_flag> rowsReady(static_cast<std::size_t>(rowBlocks_));
        const auto columns = [&](std::int32_t group) {
            std::call_once(columnsReady[static_cast<std::size_t>(group)],
                           [&] { PrepareColumns(group); });
        };
        const auto rows = [&](std::int32_t rowBlock) {
            std::call_once(rowsReady[static_cast<std::size_t>(rowBlock)],
                           [&] { PrepareRows(rowBlock); });
        };
        const auto makeWorker = [&] {
            return ItemWork([&](std::size_t item) {
                auto piece = static_cast<std::int32_t>(item);
                if (piece < columnGroups_)
                    return columns(piece);
                piece -= columnGroups_;
                if (piece < rowBlocks_)
                    return rows(piece);
                piece -= rowBlocks_;
                const std::int32_t rowBlock = piece / columnBlocks_;
                const std::int32_t s0 = piece % columnBlocks_ * stripsPerBlock_;
                const std::int32_t s1 = std::min(s0 + stripsPerBlock_, columnStrips_);
                rows(rowBlock);
                for (std::int32_t g = s0 / kGroupStrips; g <= (s1 - 1) / kGroupStrips; ++g)
                    columns(g);
                Tiles(rowBlock, s0, s1);
            });
        };
        const std::size_t items = static_cast<std::size_t>(columnGroups_) + rowBlocks_ +
                                  static_cast<std::size_t>(rowBlocks_) * columnBlocks_;
        return ShareWork(items, makeWorker, keepGoing, threads);
    }

    // Multiply-subtracts of the trailing block for the steps k0 to k1 - 1.
    static double Steps(const DoubleMatrix& w, std::int32_t k0, std::int32_t k1) {
        const double size = w.rows() - k1;
        return static_cast<double>(k1 - k0) * size * size;
    }

private:
    // Pivot-row strips made as one piece of work: 64 columns of a panel, about 25 us.
    static constexpr std::int32_t kGroupStrips = 8;

    double* StripF(std::int32_t strip) const {
        return packedF_.get() + static_cast<std::size_t>(strip) * kRows * depth_;
    }
    double* StripU(std::int32_t strip) const {
        return packedU_.get() + static_cast<std::size_t>(strip) * kCols * depth_;
    }

    // The multipliers of one row block for the panel's steps, packed for the tiles and written
    // back to w; rows past the last are zeros, whose results are never stored.
    void PrepareRows(std::int32_t rowBlock) {
        const std::int32_t t0 = rowBlock * (kRowBlock / kRows);
        const std::int32_t t1 = std::min(t0 + kRowBlock / kRows, rowStrips_);
        // Two strips side by side, the next two called in from memory meanwhile.
        for (std::int32_t t = t0; t < t1; t += 2) {
            const std::int32_t count = std::min(2, t1 - t);
            PrefetchRows(t + 2, std::min(2, t1 - t - 2));
            for (std::int32_t c = 0; c < count; ++c)
                PackRows(t + c);
            if (count == 2) {
                double* const strips[2] = {StripF(t), StripF(t + 1)};
                FinishStrips<2>(w_, k0_, depth_, strips);
            } else {
                double* const strips[1] = {StripF(t)};
                FinishStrips<1>(w_, k0_, depth_, strips);
            }
            for (std::int32_t c = 0; c < count; ++c)
                UnpackRows(t + c);
        }
    }

    // The rows of strip t over the panel's columns, the step index outside and the row inside.
    void PackRows(std::int32_t t) {
        const std::int32_t i0 = k1_ + t * kRows;
        const std::int32_t height = std::min(kRows, w_.rows() - i0);
        double* out = StripF(t);
        for (std::int32_t i = 0; i < kRows; ++i) {
            if (i < height) {
                const double* row = w_.rowData(i0 + i) + k0_;
                for (std::int32_t q = 0; q < depth_; ++q)
                    out[q * kRows + i] = row[q];
            } else {
                for (std::int32_t q = 0; q < depth_; ++q)
                    out[q * kRows + i] = 0.0;
            }
        }
    }

    void UnpackRows(std::int32_t t) {
        const std::int32_t i0 = k1_ + t * kRows;
        const std::int32_t height = std::min(kRows, w_.rows() - i0);
        const double* out = StripF(t);
        for (std::int32_t i = 0; i < height; ++i) {
            double* row = w_.rowData(i0 + i) + k0_;
            for (std::int32_t q = 0; q < depth_; ++q)
                row[q] = out[q * kRows + i];
        }
    }

    // The panel's columns of the rows of `count` strips from strip t on.
    void PrefetchRows(std::int32_t t, std::int32_t count) {
        constexpr std::int32_t kLine = 8;
        const std::int32_t i0 = k1_ + t * kRows;
        const std::int32_t i1 = std::min(i0 + count * kRows, w_.rows());
        for (std::int32_t i = i0; i < i1; ++i) {
            const double* row = w_.rowData(i) + k0_;
            for (std::int32_t q = 0; q < depth_; q += kLine)
                __builtin_prefetch(row + q);
            __builtin_prefetch(row + depth_ - 1);
        }
    }

    // The pivot rows of one group of strips for the panel's steps, packed for the tiles and
    // written back to w; columns past the last are zeros.
    void PrepareColumns(std::int32_t group) {
        const std::int32_t n = w_.rows();
        const std::int32_t s0 = group * kGroupStrips;
        const std::int32_t s1 = std::min(s0 + kGroupStrips, columnStrips_);
        for (std::int32_t s = s0; s < s1; ++s) {
            const std::int32_t j0 = k1_ + s * kCols;
            const std::int32_t width = std::min(kCols, n - j0);
            double* out = StripU(s);
            for (std::int32_t q = 0; q < depth_; ++q) {
                const double* row = w_.rowData(k0_ + q) + j0;
                for (std::int32_t j = 0; j < kCols; ++j)
                    out[q * kCols + j] = j < width ? row[j] : 0.0;
            }
            std::int32_t p = 1;
            for (; p + 2 <= depth_; p += 2)
                FinishPivotRows<2>(w_, k0_, p, out);
            if (p < depth_)
                FinishPivotRows<1>(w_, k0_, p, out);
            for (std::int32_t q = 1; q < depth_; ++q) {
                double* row = w_.rowData(k0_ + q) + j0;
                for (std::int32_t j = 0; j < width; ++j)
                    row[j] = out[q * kCols + j];
            }
        }
    }

    // The trailing update of one row block over the strips s0 to s1 - 1: each pivot-row strip
    // stays in L1 while the multiplier strips of the row block pass over it.
    void Tiles(std::int32_t rowBlock, std::int32_t s0, std::int32_t s1) {
        const std::int32_t n = w_.rows();
        const auto rStride = static_cast<std::size_t>(n);
        const std::int32_t t0 = rowBlock * (kRowBlock / kRows);
        const std::int32_t t1 = std::min(t0 + kRowBlock / kRows, rowStrips_);
        const std::int32_t top = k1_ + t0 * kRows;
        for (std::int32_t s = s0; s < s1; ++s) {
            const double* u = StripU(s);
            const std::int32_t j = k1_ + s * kCols;
            const std::int32_t width = std::min(kCols, n - j);
            for (std::int32_t t = t0; t < t1; ++t) {
                const std::int32_t i = k1_ + t * kRows;
                const std::int32_t height = std::min(kRows, n - i);
                if (t + 1 < t1)
                    PrefetchTile<kCols>(w_.rowData(i + kRows) + j, rStride,
                                        std::min(kRows, n - i - kRows));
                else if (s + 1 < s1)
                    PrefetchTile<kCols>(w_.rowData(top) + j + kCols, rStride,
                                        std::min(kRows, n - top));
                double* r = w_.rowData(i) + j;
                if (height == kRows && width == kCols)
                    tile_(StripF(t), u, depth_, r, rStride);
                else
                    EdgeTile<kRows, kCols>(tile_, StripF(t), u, depth_, r, rStride, height, width);
            }
        }
    }

    DoubleMatrix& w_;
    elimination::Tile tile_;
    Doubles packedF_;
    Doubles packedU_;
    std::int32_t k0_ = 0;
    std::int32_t k1_ = 0;
    std::int32_t depth_ = 0;
    std::int32_t size_ = 0;
    std::int32_t rowStrips_ = 0;
    std::int32_t columnStrips_ = 0;
    std::int32_t rowBlocks_ = 0;
    std::int32_t columnGroups_ = 0;
    std::int32_t columnBlocks_ = 0;
    std::int32_t stripsPerBlock_ = 0;
};

// The share of the elimination done once the steps before k are taken: the steps' work falls
// as the square of the block they update, so the work left goes as its cube.
double ShareDone(std::int32_t n, std::int32_t k) {
    const double left = static_cast<double>(n - k) / n;
    return 1.0 - left * left * left;
}

} // namespace

std::optional<double> DeterminantShared(DoubleMatrix& w, const KeepGoing& keepGoing,
                                        const DeterminantOptions& options) {
    const std::int32_t n = w.rows();
    assert(n >= 1 && w.cols() == n);
    if (keepGoing && !keepGoing(0.0))
        return std::nullopt;
    const std::int32_t panel = options.panel > 0 ? options.panel : kPanel;
    // Up to a single panel the plain loop is as fast and needs no packing.
    if (n <= panel) {
        const double d = Determinant(w, n - 1, n - 1);
        if (keepGoing && !keepGoing(1.0))
            return std::nullopt;
        return d;
    }

    const unsigned cores = options.threads != 0 ? options.threads : UsableCores();
    TrailingUpdate update(w,
                          options.avx2 && HasAvx2() ? elimination::SubtractTileAvx2
                                                    : elimination::SubtractTileSse2,
                          panel);
    SavedBlock saved;
    // flipped[p]: the rotations of step p changed the sign of its block.
    std::vector<unsigned char> flipped(static_cast<std::size_t>(n - 1), 0);
    // The step whose block is singular, or n - 1 when every step found a pivot.
    std::int32_t last = n - 1;
    bool singularBlock = false;
    std::int32_t k0 = 0;
    while (k0 < n - 1) {
        // Every step before k0 is taken everywhere, so row k0 is what the plain loop sees.
        double* pivotRow = w.rowData(k0);
        if (pivotRow[k0] == 0.0) {
            const std::int32_t m = n - k0;
            std::int32_t r = 1;
            while (r < m && pivotRow[k0 + r] == 0.0)
                ++r;
            if (r == m) {
                singularBlock = true;
                last = k0;
                break;
            }
            RotateBlockLeft(w, n - 1, n - 1 - k0, r);
            // A cyclic shift of m columns has the sign (-1)^(m - 1).
            flipped[static_cast<std::size_t>(k0)] = (r % 2 == 1) && (m % 2 == 0);
        }
        std::int32_t k1 = std::min(k0 + panel, n - 1);
        saved.Save(w, k0, k1);
        const std::int32_t zeroPivot = FactorPanelBlock(w, k0, k1);
        if (zeroPivot < k1) {
            // The rotation that the zero pivot calls for needs its whole block up to date: the
            // panel ends before it, and the next panel starts with the rotation.
            saved.RestoreFrom(w, zeroPivot);
            k1 = zeroPivot;
        }
        const double shareFrom = ShareDone(n, k0);
        const double shareTo = ShareDone(n, k1);
        const KeepGoing panelGoing = keepGoing ? KeepGoing([&](double done) {
            return keepGoing(shareFrom + done * (shareTo - shareFrom));
        })
                                               : KeepGoing();
        unsigned threads = cores;
        if (options.threads == 0) {
            const auto worth =
                static_cast<unsigned>(std::sqrt(TrailingUpdate::Steps(w, k0, k1) / kStartCost));
            threads = std::clamp(worth, 1u, cores);
        }
        if (!update.Run(k0, k1, threads, panelGoing))
            return std::nullopt;
        k0 = k1;
    }

    double d = singularBlock ? 0.0 : w(n - 1, n - 1);
    for (std::int32_t p = last - 1; p >= 0; --p) {
        d = w(p, p) * d;
        if (flipped[static_cast<std::size_t>(p)])
            d = -d;
    }
    if (keepGoing && !keepGoing(1.0))
        return std::nullopt;
    return d;
}

} // namespace kernel
