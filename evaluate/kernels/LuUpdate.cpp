#include "evaluate/kernels/LuUpdate.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

namespace kernel::lu {
namespace {

using tiles::kCols;
using tiles::kRows;

// Row block: the packed multipliers of 36 rows over a block of steps (36 x 80 doubles, 23 KB, in
// L1 for a panel's steps; 36 x 240, 68 KB, in L2 for a block of panels) stay near while the
// pivot-row strips pass over them.
constexpr std::int32_t kRowBlock = 6 * kRows;
// Pivot-row strips made as one piece of work: 64 columns.
constexpr std::int32_t kGroupStrips = 8;
constexpr std::int32_t kGroupColumns = kGroupStrips * kCols;
// Narrowest column block that is split off as a piece of work of its own for the threads.
constexpr std::int32_t kMinColumnBlock = 8 * kCols;
// Pieces of work per thread, so that threads that finish early take the rest.
constexpr std::int64_t kItemsPerThread = 4;

void SwapRows(DoubleMatrix& m, const BlockSteps& s, std::int32_t j0, std::int32_t j1) {
    if (j0 >= j1)
        return;
    for (std::int32_t k = 0; k < s.swapCount; ++k) {
        const std::int32_t p = s.swapFirst + k;
        const std::int32_t r = s.swaps[k];
        if (r != p)
            std::swap_ranges(m.rowData(p) + j0, m.rowData(p) + j1, m.rowData(r) + j0);
    }
}

} // namespace

BlockUpdate::BlockUpdate(std::int32_t n, std::int32_t depth, const Kernels& kernels)
    : tile_(kernels.subtract), pivotRows_(kernels.pivotRows),
      packedF_(AllocateDoubles(static_cast<std::size_t>(CeilDiv(n, kRows)) * kRows * depth)),
      packedU_(AllocateDoubles(static_cast<std::size_t>(CeilDiv(n, kCols)) * kCols * depth)) {}

std::uint64_t BlockUpdate::Bytes(std::int32_t n, std::int32_t depth) {
    const auto f = static_cast<std::uint64_t>(CeilDiv(n, kRows)) * kRows * depth;
    const auto u = static_cast<std::uint64_t>(CeilDiv(n, kCols)) * kCols * depth;
    return (f + u) * sizeof(double) + 2 * 64;
}

double BlockUpdate::Work(const BlockSteps& s) {
    const double depth = s.depth;
    const double cols = s.c1 - s.c0;
    return depth * (s.r1 - s.r0) * cols + (s.g ? depth * depth / 2 * cols : 0.0);
}

double* BlockUpdate::StripF(std::int32_t strip) const {
    return packedF_.get() + static_cast<std::size_t>(strip) * kRows * s_.depth;
}

double* BlockUpdate::StripU(std::int32_t strip) const {
    return packedU_.get() + static_cast<std::size_t>(strip) * kCols * s_.depth;
}

bool BlockUpdate::Run(const BlockSteps& steps, unsigned threads, const KeepGoing& keepGoing) {
    s_ = steps;
    const std::int32_t height = s_.r1 - s_.r0;
    const std::int32_t width = s_.c1 - s_.c0;
    rowStrips_ = CeilDiv(height, kRows);
    columnStrips_ = CeilDiv(width, kCols);
    // Without columns there is nothing for the multipliers to reach.
    rowBlocks_ = width > 0 ? CeilDiv(height, kRowBlock) : 0;
    columnGroups_ = CeilDiv(columnStrips_, kGroupStrips);
    leftGroups_ = s_.swaps ? CeilDiv(s_.leftEnd - s_.leftBegin, kGroupColumns) : 0;
    std::int32_t columnBlocks = 1;
    if (threads > 1 && rowBlocks_ > 0) {
        const std::int64_t wanted = kItemsPerThread * threads;
        const std::int64_t most = std::max(1, width / kMinColumnBlock);
        columnBlocks = static_cast<std::int32_t>(
            std::clamp<std::int64_t>((wanted + rowBlocks_ - 1) / rowBlocks_, 1, most));
    }
    stripsPerBlock_ = std::max(1, CeilDiv(columnStrips_, columnBlocks));
    columnBlocks_ = rowBlocks_ > 0 ? CeilDiv(columnStrips_, stripsPerBlock_) : 0;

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
            if (piece < leftGroups_)
                return SwapLeft(piece);
            piece -= leftGroups_;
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
    const std::size_t items = static_cast<std::size_t>(leftGroups_) + columnGroups_ + rowBlocks_ +
                              static_cast<std::size_t>(rowBlocks_) * columnBlocks_;
    return ShareWork(items, makeWorker, keepGoing, threads);
}

void BlockUpdate::SwapLeft(std::int32_t group) const {
    const std::int32_t j0 = s_.leftBegin + group * kGroupColumns;
    SwapRows(*s_.m, s_, j0, std::min(j0 + kGroupColumns, s_.leftEnd));
}

// The pivot rows of one group of strips, after the group's row exchanges, packed for the
// tiles and written back to m; columns past the last are zeros.
void BlockUpdate::PrepareColumns(std::int32_t group) {
    DoubleMatrix& m = *s_.m;
    const std::int32_t s0 = group * kGroupStrips;
    const std::int32_t s1 = std::min(s0 + kGroupStrips, columnStrips_);
    if (s_.swaps)
        SwapRows(m, s_, s_.c0 + s0 * kCols, std::min(s_.c0 + s1 * kCols, s_.c1));
    const std::int32_t depth = s_.depth;
    for (std::int32_t s = s0; s < s1; ++s) {
        const std::int32_t j0 = s_.c0 + s * kCols;
        const std::int32_t width = std::min(kCols, s_.c1 - j0);
        double* out = StripU(s);
        for (std::int32_t k = 0; k < depth; ++k) {
            const double* row = m.rowData(s_.pivotRow + s_.pivotStep * k) + j0;
            for (std::int32_t j = 0; j < kCols; ++j)
                out[k * kCols + j] = j < width ? row[j] : 0.0;
        }
        if (!s_.g)
            continue;
        pivotRows_(out, depth, s_.g, s_.divisors);
        for (std::int32_t k = 0; k < depth; ++k) {
            double* row = m.rowData(s_.pivotRow + s_.pivotStep * k) + j0;
            for (std::int32_t j = 0; j < width; ++j)
                row[j] = out[k * kCols + j];
        }
    }
}

// The multipliers of one row block, packed for the tiles, the step index outside and the row
// inside; rows past the last are zeros, whose results are never stored.
void BlockUpdate::PrepareRows(std::int32_t rowBlock) {
    const DoubleMatrix& f = *s_.f;
    const std::int32_t depth = s_.depth;
    const std::int32_t t0 = rowBlock * (kRowBlock / kRows);
    const std::int32_t t1 = std::min(t0 + kRowBlock / kRows, rowStrips_);
    for (std::int32_t t = t0; t < t1; ++t) {
        const std::int32_t i0 = s_.r0 + t * kRows;
        const std::int32_t height = std::min(kRows, s_.r1 - i0);
        double* out = StripF(t);
        for (std::int32_t i = 0; i < kRows; ++i) {
            if (i < height) {
                const double* row = f.rowData(i0 + i) + s_.fColumn;
                for (std::int32_t k = 0; k < depth; ++k)
                    out[k * kRows + i] = row[s_.fStep * k];
            } else {
                for (std::int32_t k = 0; k < depth; ++k)
                    out[k * kRows + i] = 0.0;
            }
        }
    }
}

// One row block of R over the strips s0 to s1 - 1: each pivot-row strip stays in L1 while the
// multiplier strips of the row block pass over it.
void BlockUpdate::Tiles(std::int32_t rowBlock, std::int32_t s0, std::int32_t s1) {
    DoubleMatrix& m = *s_.m;
    const auto rStride = static_cast<std::size_t>(m.cols());
    const std::int32_t t0 = rowBlock * (kRowBlock / kRows);
    const std::int32_t t1 = std::min(t0 + kRowBlock / kRows, rowStrips_);
    const std::int32_t top = s_.r0 + t0 * kRows;
    for (std::int32_t s = s0; s < s1; ++s) {
        const double* u = StripU(s);
        const std::int32_t j = s_.c0 + s * kCols;
        const std::int32_t width = std::min(kCols, s_.c1 - j);
        for (std::int32_t t = t0; t < t1; ++t) {
            const std::int32_t i = s_.r0 + t * kRows;
            const std::int32_t height = std::min(kRows, s_.r1 - i);
            if (t + 1 < t1)
                PrefetchTile<kCols>(m.rowData(i + kRows) + j, rStride,
                                    std::min(kRows, s_.r1 - i - kRows));
            else if (s + 1 < s1)
                PrefetchTile<kCols>(m.rowData(top) + j + kCols, rStride,
                                    std::min(kRows, s_.r1 - top));
            double* r = m.rowData(i) + j;
            if (height == kRows && width == kCols)
                tile_(StripF(t), u, s_.depth, r, rStride);
            else
                EdgeTile<kRows, kCols>(tile_, StripF(t), u, s_.depth, r, rStride, height, width);
        }
    }
}

} // namespace kernel::lu
