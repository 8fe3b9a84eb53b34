#pragma once

#include <cstddef>
#include <cstdint>

// The subtract tiles of the LU and of its inverse, apart from their driver in LuUpdate.cpp, which
// packs the pivot rows and the multipliers and shares the tiles among the threads.
namespace kernel::elimination {

// One tile of the trailing block is kRows x kCols elements: 12 registers of four doubles in the
// AVX2 tile.
constexpr std::int32_t kRows = 6;
constexpr std::int32_t kCols = 8;

// R(i, j) = R(i, j) - f[k * kRows + i] * u[k * kCols + j] for k from 0 to depth - 1, each step
// rounded, over one full tile of R whose rows lie rStride doubles apart. f holds the packed
// multipliers of kRows rows, u the packed pivot rows of kCols columns, step after step.
using Tile = void (*)(const double* f, const double* u, std::int32_t depth, double* r,
                      std::size_t rStride);

// The same steps with pairs of doubles (SSE2), which every x86-64 CPU has.
void SubtractTileSse2(const double* f, const double* u, std::int32_t depth, double* r,
                      std::size_t rStride);

// The same steps with four doubles at a time; only for a CPU where HasAvx2() holds.
void SubtractTileAvx2(const double* f, const double* u, std::int32_t depth, double* r,
                      std::size_t rStride);

} // namespace kernel::elimination
