#pragma once

#include "evaluate/DoubleMatrix.h"
#include "evaluate/kernels/Blocking.h"
#include "evaluate/kernels/LuKernels.h"
#include "evaluate/work/ShareWork.h"

#include <cstdint>

// The blocked step of the LU and of its inverse: a block of `depth` steps, each a pivot row of
// m and a column of multipliers, taken by every element of a block R of m.
namespace kernel::lu {

struct BlockSteps {
    DoubleMatrix* m = nullptr;
    std::int32_t depth = 0;
    // Step k's pivot row is row pivotRow + pivotStep * k of m. When g is given, over R's
    // columns it first takes the steps before k: row k = row k - g[k * depth + q] * row q for
    // q from 0 to k - 1, then, when divisors is given, row k = row k / divisors[k]; without g
    // the pivot rows are final already.
    std::int32_t pivotRow = 0;
    std::int32_t pivotStep = 1;
    const double* g = nullptr;
    const double* divisors = nullptr;
    // R: rows r0 to r1 - 1 and columns c0 to c1 - 1 of m; each element takes
    // R(i, j) = R(i, j) - F(i, k) * pivot row k (j) for k from 0 to depth - 1, with
    // F(i, k) = f(i, fColumn + fStep * k).
    std::int32_t r0 = 0;
    std::int32_t r1 = 0;
    std::int32_t c0 = 0;
    std::int32_t c1 = 0;
    const DoubleMatrix* f = nullptr;
    std::int32_t fColumn = 0;
    std::int32_t fStep = 1;
    // When given, row exchanges made first: row swapFirst + k with row swaps[k] for k from 0
    // to swapCount - 1, over columns leftBegin to leftEnd - 1 and over R's columns.
    const std::int32_t* swaps = nullptr;
    std::int32_t swapFirst = 0;
    std::int32_t swapCount = 0;
    std::int32_t leftBegin = 0;
    std::int32_t leftEnd = 0;
};

// Room for the packed strips of steps of up to `depth` steps on matrices of up to n rows and
// columns, kept from one block of steps to the next.
class BlockUpdate {
public:
    BlockUpdate(std::int32_t n, std::int32_t depth, const Kernels& kernels);

    // The steps, shared among up to `threads` threads: the pivot rows in groups of strips,
    // the multipliers of R in row blocks, R in row blocks times column blocks. False when
    // keepGoing stopped it.
    bool Run(const BlockSteps& steps, unsigned threads, const KeepGoing& keepGoing);

    // Multiply-subtracts of the steps.
    static double Work(const BlockSteps& steps);

    // Bytes of the packed strips for n and depth.
    static std::uint64_t Bytes(std::int32_t n, std::int32_t depth);

private:
    void SwapLeft(std::int32_t group) const;
    void PrepareColumns(std::int32_t group);
    void PrepareRows(std::int32_t rowBlock);
    void Tiles(std::int32_t rowBlock, std::int32_t s0, std::int32_t s1);
    double* StripF(std::int32_t strip) const;
    double* StripU(std::int32_t strip) const;

    tiles::Tile tile_;
    PivotRows pivotRows_;
    Doubles packedF_;
    Doubles packedU_;
    BlockSteps s_;
    std::int32_t rowStrips_ = 0;
    std::int32_t columnStrips_ = 0;
    std::int32_t rowBlocks_ = 0;
    std::int32_t columnGroups_ = 0;
    std::int32_t leftGroups_ = 0;
    std::int32_t columnBlocks_ = 0;
    std::int32_t stripsPerBlock_ = 1;
};

} // namespace kernel::lu
