#pragma once

#include <cstddef>
#include <cstdint>

// The micro-kernels of the elimination, apart from their drivers: DeterminantBlocked.cpp, which
// factors the panels, packs them and shares the trailing updates, and EliminationSteps.cpp, which
// eliminates the small blocks of the cofactors' minors in place.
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

// The most steps that one pass over a row takes: one row in registers, the pivot rows streaming
// past it, and their factors in registers beside it.
constexpr std::int32_t kMostRowSteps = 8;

// x[c] = x[c] - f[0] * u[c], then x[c] = x[c] - f[1] * u[stride + c], and so on for `steps`
// pivot rows u, u + stride, ... (1 <= steps <= kMostRowSteps), for c from 0 to len - 1: every
// element takes the steps in their order, each product and each difference rounded.
using RowSteps = void (*)(double* x, const double* u, std::ptrdiff_t stride, const double* f,
                          std::int32_t steps, std::int32_t len);

// With pairs of doubles (SSE2), which every x86-64 CPU has.
void SubtractRowStepsSse2(double* x, const double* u, std::ptrdiff_t stride, const double* f,
                          std::int32_t steps, std::int32_t len);

// With four doubles at a time; only for a CPU where HasAvx2() holds.
void SubtractRowStepsAvx2(double* x, const double* u, std::ptrdiff_t stride, const double* f,
                          std::int32_t steps, std::int32_t len);

// Lanes a panel step may reach past its last row, whose values are never used.
constexpr std::int32_t kPanelSpill = 3;

// One step of a panel whose columns lie side by side, a lane per row: f[r] = f[r] / pivot for
// r from 0 to count - 1, then x[c * lanes + r] = x[c * lanes + r] - f[r] * u[c] for each of
// `columns` columns. Lanes up to count - 1 + kPanelSpill may be written.
using PanelStep = void (*)(double* f, double pivot, double* x, std::ptrdiff_t lanes,
                           const double* u, std::int32_t columns, std::int32_t count);

void PanelStepSse2(double* f, double pivot, double* x, std::ptrdiff_t lanes, const double* u,
                   std::int32_t columns, std::int32_t count);

// Only for a CPU where HasAvx2() holds.
void PanelStepAvx2(double* f, double pivot, double* x, std::ptrdiff_t lanes, const double* u,
                   std::int32_t columns, std::int32_t count);

// The row kernels of one CPU, chosen together.
struct RowKernels {
    RowSteps steps;
    PanelStep panel;
};

} // namespace kernel::elimination
