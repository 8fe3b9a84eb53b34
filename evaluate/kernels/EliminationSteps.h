#pragma once

#include "evaluate/DoubleMatrix.h"
#include "evaluate/kernels/EliminationTiles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The pieces of the elimination that the determinant and the cofactors share. Blocks are given
// as a pointer to their first element and the distance between the starts of their rows; each
// takes the row kernel that its caller chose once.
namespace kernel {

// The row kernels for this CPU: the AVX2 ones when avx2 allows it and the CPU has them.
elimination::RowKernels ChosenRowKernels(bool avx2);

// One step below the pivot w(p, p) of a rows x cols block: every row r under row p loses
// f * row p from column p + 1 on, f = w(r, p) / w(p, p), each element by one rounded product
// and one rounded difference. f takes the place of w(r, p), which no later step reads.
void EliminateBelow(elimination::RowKernels kernels, double* w, std::ptrdiff_t stride,
                    std::int32_t rows, std::int32_t cols, std::int32_t p);

// Working space of BlockDeterminant, kept between calls.
struct BlockScratch {
    std::vector<unsigned char> flipped;
    std::vector<double> panel;
};

// The determinant of an m x m block (m >= 1) by the elimination that Determinant describes,
// bit for bit; the block is overwritten.
double BlockDeterminant(elimination::RowKernels kernels, double* w, std::ptrdiff_t stride,
                        std::int32_t m, BlockScratch& scratch);

// The cofactor (i, j) of a square matrix of n >= 2 rows from its own copy of the minor, formed
// in `minor`, eliminated as Determinant does.
double CofactorFromCopy(elimination::RowKernels kernels, const DoubleMatrix& a, DoubleMatrix& minor,
                        BlockScratch& scratch, std::int32_t i, std::int32_t j);

} // namespace kernel
