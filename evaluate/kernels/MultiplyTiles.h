#pragma once

#include <cstddef>
#include <cstdint>

// The micro-kernels of the product, apart from the driver in Multiply.cpp that packs, blocks
// and shares the work.
namespace kernel::tiles {

// One tile of R is kRows x kCols elements: 12 registers of four doubles in the AVX2 tile.
constexpr std::int32_t kRows = 6;
constexpr std::int32_t kCols = 8;

// R(i, j) = a[k * kRows + i] * b[k * kCols + j] + R(i, j) for k from 0 to depth - 1, over one
// full tile of R whose rows lie rStride doubles apart. a and b are packed strips of A and B.
using Tile = void (*)(const double* a, const double* b, std::int32_t depth, double* r,
                      std::size_t rStride);

// The same steps with pairs of doubles (SSE2), which every x86-64 CPU has.
void TileSse2(const double* a, const double* b, std::int32_t depth, double* r, std::size_t rStride);

// The same steps with four doubles at a time; only for a CPU where HasAvx2() holds.
void TileAvx2(const double* a, const double* b, std::int32_t depth, double* r, std::size_t rStride);

} // namespace kernel::tiles
