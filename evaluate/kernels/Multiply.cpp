#include "evaluate/kernels/Multiply.h"

#include "evaluate/kernels/Blocking.h"
#include "evaluate/kernels/Cpu.h"
#include "evaluate/kernels/Tiles.h"
#include "evaluate/work/ShareWork.h"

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

namespace kernel {
namespace {

using tiles::kCols;
using tiles::kRows;

// Depth block: one packed strip of B over a block of k (256 x 8 doubles, 16 KB) stays in L1
// while every packed strip of the row block of A passes over it.
constexpr std::int32_t kDepthBlock = 256;
// Row block: the rows of A packed for one depth block (72 x 256 doubles, 144 KB) stay in L2
// while the strips of B pass.
constexpr std::int32_t kRowBlock = 12 * kRows;
// Strips of B packed together: each row of B is then read in runs of 128 doubles.
constexpr std::int32_t kPackGroup = 16;
// Narrowest column block that is split off as a piece of work of its own for the threads.
constexpr std::int32_t kMinColumnBlock = 8 * kCols;
// Pieces of work per thread, so that threads that finish early take the rest.
constexpr std::int64_t kItemsPerThread = 4;
// Multiply-adds in one piece of work at most, a few milliseconds on one core: the calling
// thread hears keepGoing between its pieces, so no shape may make a piece long.
constexpr std::int64_t kPieceSteps = std::int64_t{1} << 24;
// What writing an element of R costs beyond its multiply-adds (its zero, its first touch of a
// fresh page), in multiply-adds: with an inner size of 1 a piece is all writing.
constexpr std::int64_t kElementSteps = 64;
// Multiply-adds one thread does in what bringing in another costs (its wake-up, its own
// packing of A, its caches filling with B and R): about 100 us of work at about 5.5 per ns,
// chosen from the benchmark's products of 100 to 500. n threads cost about n of these, so a
// product of w multiply-adds gains from about sqrt(w / kStartCost) of them, and stays on the
// calling thread below 4 * kStartCost.
constexpr double kStartCost = 5.5e5;

// B as strips of kCols columns, depth block after depth block: within a block, strip after
// strip, each k by k. A thread's pass over one depth block of B then reads one run of memory.
// Columns past the last of B are zeros; their results are never stored.
class PackedB {
public:
    explicit PackedB(const DoubleMatrix& b)
        : inner_(b.rows()), strips_(CeilDiv(b.cols(), kCols)),
          values_(AllocateDoubles(static_cast<std::size_t>(strips_) * inner_ * kCols)) {}

    std::int32_t Strips() const { return strips_; }

    // Packs the strips first to first + count - 1, reading each row of B once for all of them.
    void Pack(const DoubleMatrix& b, std::int32_t first, std::int32_t count) {
        const std::int32_t cols = b.cols();
        for (std::int32_t k = 0; k < inner_; ++k) {
            const double* row = b.rowData(k);
            const std::int32_t k0 = k / kDepthBlock * kDepthBlock;
            for (std::int32_t s = first; s < first + count; ++s) {
                double* out = values_.get() + Offset(s, k0) + (k - k0) * kCols;
                const std::int32_t j0 = s * kCols;
                const std::int32_t width = std::min(kCols, cols - j0);
                for (std::int32_t j = 0; j < width; ++j)
                    out[j] = row[j0 + j];
                for (std::int32_t j = width; j < kCols; ++j)
                    out[j] = 0.0;
            }
        }
    }

    // The rows k0, k0 + 1, ... of strip s, for k0 at the start of a depth block.
    const double* Strip(std::int32_t s, std::int32_t k0) const {
        return values_.get() + Offset(s, k0);
    }

private:
    std::size_t Offset(std::int32_t s, std::int32_t k0) const {
        const std::int32_t depth = std::min(kDepthBlock, inner_ - k0);
        return (static_cast<std::size_t>(k0) * strips_ + static_cast<std::size_t>(s) * depth) *
               kCols;
    }

    std::int32_t inner_;
    std::int32_t strips_;
    Doubles values_;
};

// Rows i0 to i0 + height - 1 of A over k0 to k0 + depth - 1 as strips of kRows rows, each k by
// k; rows past the block are zeros, and their results are never stored.
void PackA(const DoubleMatrix& a, std::int32_t i0, std::int32_t height, std::int32_t k0,
           std::int32_t depth, double* out) {
    for (std::int32_t t = 0; t < height; t += kRows) {
        const std::int32_t rows = std::min(kRows, height - t);
        for (std::int32_t i = 0; i < rows; ++i) {
            const double* row = a.rowData(i0 + t + i) + k0;
            for (std::int32_t k = 0; k < depth; ++k)
                out[k * kRows + i] = row[k];
        }
        for (std::int32_t i = rows; i < kRows; ++i)
            for (std::int32_t k = 0; k < depth; ++k)
                out[k * kRows + i] = 0.0;
        out += static_cast<std::size_t>(depth) * kRows;
    }
}

// One depth block k0 .. k0 + depth - 1 for rows i0 .. i0 + height - 1 of R and the strips s0 to
// s1 - 1 of B, with those rows of A packed in packedA. Each strip of B stays in L1 while the
// strips of A pass over it.
void TilesOfBlock(tiles::Tile tile, const double* packedA, const PackedB& packedB, std::int32_t k0,
                  std::int32_t depth, DoubleMatrix& r, std::int32_t i0, std::int32_t height,
                  std::int32_t s0, std::int32_t s1) {
    const std::int32_t cols = r.cols();
    const auto rStride = static_cast<std::size_t>(cols);
    for (std::int32_t s = s0; s < s1; ++s) {
        const double* bStrip = packedB.Strip(s, k0);
        const std::int32_t j = s * kCols;
        const std::int32_t width = std::min(kCols, cols - j);
        for (std::int32_t t = 0; t < height; t += kRows) {
            if (t + kRows < height)
                PrefetchTile<kCols>(r.rowData(i0 + t + kRows) + j, rStride,
                                    std::min(kRows, height - t - kRows));
            else if (s + 1 < s1)
                PrefetchTile<kCols>(r.rowData(i0) + j + kCols, rStride, std::min(kRows, height));
            const double* aStrip = packedA + static_cast<std::size_t>(t) * depth;
            double* rTile = r.rowData(i0 + t) + j;
            const std::int32_t tileHeight = std::min(kRows, height - t);
            if (tileHeight == kRows && width == kCols)
                tile(aStrip, bStrip, depth, rTile, rStride);
            else
                EdgeTile<kRows, kCols>(tile, aStrip, bStrip, depth, rTile, rStride, tileHeight,
                                       width);
        }
    }
}

// The pieces of work: R cut into row blocks times column blocks, each done by one thread from
// k = 0 to the end, depth block after depth block in ascending order.
struct Plan {
    std::int32_t rowBlocks;
    std::int32_t columnBlocks;
    std::int32_t stripsPerBlock;
};

Plan MakePlan(std::int32_t rows, std::int32_t inner, std::int32_t cols, unsigned threads) {
    if (rows == 0 || cols == 0)
        return {0, 0, 1};
    const std::int32_t rowBlocks = CeilDiv(rows, kRowBlock);
    const std::int32_t strips = CeilDiv(cols, kCols);
    std::int32_t columnBlocks = 1;
    if (threads > 1) {
        const std::int64_t wanted = kItemsPerThread * threads;
        const std::int64_t most = std::max(1, cols / kMinColumnBlock);
        columnBlocks = static_cast<std::int32_t>(
            std::clamp<std::int64_t>((wanted + rowBlocks - 1) / rowBlocks, 1, most));
    }
    const std::int64_t stripSteps =
        std::int64_t{std::min(rows, kRowBlock)} * kCols * (inner + kElementSteps);
    const auto mostStrips =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(kPieceSteps / stripSteps, 1, strips));
    const std::int32_t stripsPerBlock = std::min(CeilDiv(strips, columnBlocks), mostStrips);
    return {rowBlocks, CeilDiv(strips, stripsPerBlock), stripsPerBlock};
}

} // namespace

DoubleMatrix Multiply(const DoubleMatrix& a, const DoubleMatrix& b) {
    return Multiply(a, b, MultiplyOptions{});
}

DoubleMatrix Multiply(const DoubleMatrix& a, const DoubleMatrix& b,
                      const MultiplyOptions& options) {
    return *Multiply(a, b, options, KeepGoing());
}

std::optional<DoubleMatrix> Multiply(const DoubleMatrix& a, const DoubleMatrix& b,
                                     const MultiplyOptions& options, const KeepGoing& keepGoing) {
    assert(a.cols() == b.rows());
    const std::int32_t rows = a.rows();
    const std::int32_t inner = a.cols();
    const std::int32_t cols = b.cols();

    unsigned threads = options.threads;
    if (threads == 0) {
        const double steps = static_cast<double>(rows) * inner * cols;
        const auto worth = static_cast<unsigned>(std::sqrt(steps / kStartCost));
        threads = std::clamp(worth, 1u, UsableCores());
    }
    const tiles::Tile tile =
        options.avx2 && HasAvx2() ? tiles::MultiplyAddAvx2 : tiles::MultiplyAddSse2;

    // Each piece of work writes the +0.0 that its elements start from, so R is first written
    // by the threads that compute it.
    DoubleMatrix r = DoubleMatrix::ForOverwrite(rows, cols);

    // Each group of strips of B is packed by the first piece of work that needs it, so that one
    // start of the threads serves both the packing and the product.
    PackedB packedB(b);
    std::vector<std::once_flag> packed(
        static_cast<std::size_t>(CeilDiv(packedB.Strips(), kPackGroup)));
    const auto packStrips = [&](std::int32_t s0, std::int32_t s1) {
        for (std::int32_t g = s0 / kPackGroup; g <= (s1 - 1) / kPackGroup; ++g)
            std::call_once(packed[static_cast<std::size_t>(g)], [&] {
                const std::int32_t first = g * kPackGroup;
                packedB.Pack(b, first, std::min(kPackGroup, packedB.Strips() - first));
            });
    };

    // Depth blocks are taken in ascending order and each element keeps its partial sum in R
    // between them, so every element still sees k = 0, 1, ... in turn; only the order in which
    // different elements advance changes.
    const Plan plan = MakePlan(rows, inner, cols, threads);
    const auto makeWorker = [&] {
        auto packedA = std::make_shared<std::vector<double>>(static_cast<std::size_t>(kRowBlock) *
                                                             kDepthBlock);
        return ItemWork([&, packedA](std::size_t item) {
            const auto rowBlock = static_cast<std::int32_t>(item) / plan.columnBlocks;
            const auto columnBlock = static_cast<std::int32_t>(item) % plan.columnBlocks;
            const std::int32_t i0 = rowBlock * kRowBlock;
            const std::int32_t height = std::min(kRowBlock, rows - i0);
            const std::int32_t s0 = columnBlock * plan.stripsPerBlock;
            const std::int32_t s1 = std::min(s0 + plan.stripsPerBlock, packedB.Strips());
            const std::int32_t j0 = s0 * kCols;
            const std::int32_t j1 = std::min(s1 * kCols, cols);
            for (std::int32_t i = i0; i < i0 + height; ++i)
                std::fill(r.rowData(i) + j0, r.rowData(i) + j1, +0.0);
            packStrips(s0, s1);
            for (std::int32_t k0 = 0; k0 < inner; k0 += kDepthBlock) {
                const std::int32_t depth = std::min(kDepthBlock, inner - k0);
                PackA(a, i0, height, k0, depth, packedA->data());
                TilesOfBlock(tile, packedA->data(), packedB, k0, depth, r, i0, height, s0, s1);
            }
        });
    };
    if (!ShareWork(static_cast<std::size_t>(plan.rowBlocks) * plan.columnBlocks, makeWorker,
                   keepGoing, threads, options.reportEvery))
        return std::nullopt;
    return r;
}

} // namespace kernel
