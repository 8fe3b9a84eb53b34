#pragma once

#include "evaluate/kernels/Tiles.h"

#include <cstddef>
#include <cstdint>

// The micro-kernels of the LU's panels and of its blocked steps, apart from their drivers in
// Lu.cpp and LuUpdate.cpp: one body in LuKernels.cpp over the lane width. A panel is held
// column by column: element (i, c) at panel[c * lanes + i], with lanes >= rows + kPanelSpill
// so that the vector loops may run past the last row into rows whose values are never used.
namespace kernel::lu {

// Rows a panel's vector loops may reach past its last one.
constexpr std::int32_t kPanelSpill = 4;
// Columns of a panel brought up to date and factored together.
constexpr std::int32_t kChunk = 8;
// The widest panel the kernels take.
constexpr std::int32_t kMostPanel = 256;

// Columns c0 to c1 - 1 (at most kChunk, c0 < kMostPanel) take the steps 0 to c0 - 1 of the panel's
// rows 0 to rows - 1: row i < c0 takes the steps before i, every other row all c0 of them, in
// order, as w(i, c) = w(i, c) - w(i, q) * w(q, c).
using ChunkUpdate = void (*)(double* panel, std::ptrdiff_t lanes, std::int32_t rows,
                             std::int32_t c0, std::int32_t c1);

// Step p within columns p to c1 - 1, its pivot row already in place: the rows below p divide
// w(i, p) by the pivot into their multiplier f, then w(i, c) = w(i, c) - f * w(p, c).
using PanelStep = void (*)(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t p,
                           std::int32_t c1);

// The depth pivot rows of a packed strip, row k at strip[k * tiles::kCols], from the top: row k
// takes row k = row k - g[k * depth + q] * row q for q from 0 to k - 1, then, when divisors is
// given, row k = row k / divisors[k].
using PivotRows = void (*)(double* strip, std::int32_t depth, const double* g,
                           const double* divisors);

void ChunkUpdateSse2(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t c0,
                     std::int32_t c1);
void PanelStepSse2(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t p,
                   std::int32_t c1);
void PivotRowsSse2(double* strip, std::int32_t depth, const double* g, const double* divisors);
// Only for a CPU where HasAvx2() holds.
void ChunkUpdateAvx2(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t c0,
                     std::int32_t c1);
void PanelStepAvx2(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t p,
                   std::int32_t c1);
void PivotRowsAvx2(double* strip, std::int32_t depth, const double* g, const double* divisors);

// The kernels of one instruction set, with the tile of the trailing updates.
struct Kernels {
    ChunkUpdate chunk;
    PanelStep step;
    PivotRows pivotRows;
    tiles::Tile subtract;
};

constexpr Kernels kSse2Kernels{ChunkUpdateSse2, PanelStepSse2, PivotRowsSse2, tiles::SubtractSse2};
constexpr Kernels kAvx2Kernels{ChunkUpdateAvx2, PanelStepAvx2, PivotRowsAvx2, tiles::SubtractAvx2};

} // namespace kernel::lu
