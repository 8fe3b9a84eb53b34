#pragma once

#include <cstddef>
#include <cstdint>

// The micro-kernels of the LU's panels, apart from the driver in Lu.cpp. A panel is held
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

void ChunkUpdateSse2(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t c0,
                     std::int32_t c1);
void PanelStepSse2(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t p,
                   std::int32_t c1);
// Only for a CPU where HasAvx2() holds.
void ChunkUpdateAvx2(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t c0,
                     std::int32_t c1);
void PanelStepAvx2(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t p,
                   std::int32_t c1);

struct PanelKernels {
    ChunkUpdate chunk;
    PanelStep step;
};

} // namespace kernel::lu
