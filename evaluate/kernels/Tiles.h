#pragma once

#include <cstddef>
#include <cstdint>

// The tiles of the product and of the LU's elimination, apart from their drivers in Multiply.cpp
// and LuUpdate.cpp, which pack, block and share the work: one body in Tiles.cpp over the lane
// width and the step.
namespace kernel::tiles {

// One tile of R is kRows x kCols elements: 12 registers of four doubles in the AVX2 tile.
constexpr std::int32_t kRows = 6;
constexpr std::int32_t kCols = 8;

// A step k from 0 to depth - 1 for every R(i, j) of one full tile of R, whose rows lie rStride
// doubles apart, with left[k * kRows + i] and top[k * kCols + j]: packed strips of kRows rows
// and of kCols columns.
using Tile = void (*)(const double* left, const double* top, std::int32_t depth, double* r,
                      std::size_t rStride);

// R(i, j) = a(i, k) * b(k, j) + R(i, j), the product's step.
void MultiplyAddSse2(const double* a, const double* b, std::int32_t depth, double* r,
                     std::size_t rStride);
// Only for a CPU where HasAvx2() holds.
void MultiplyAddAvx2(const double* a, const double* b, std::int32_t depth, double* r,
                     std::size_t rStride);

// R(i, j) = R(i, j) - f(i, k) * u(k, j), the elimination's step, with the multipliers f of
// kRows rows and the pivot rows u of kCols columns.
void SubtractSse2(const double* f, const double* u, std::int32_t depth, double* r,
                  std::size_t rStride);
// Only for a CPU where HasAvx2() holds.
void SubtractAvx2(const double* f, const double* u, std::int32_t depth, double* r,
                  std::size_t rStride);

} // namespace kernel::tiles
