/*
 * Instantiates the shared panel bodies with 16-byte vectors, so their vector loops advance two
 * rows at a time.
 */
#include "evaluate/kernels/LuKernels.h"
#include "evaluate/kernels/LuPanelSteps.h"

namespace kernel::lu {

using Pair = double __attribute__((vector_size(16)));

void ChunkUpdateSse2(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t c0,
                     std::int32_t c1) {
    ChunkUpdateBody<Pair>(panel, lanes, rows, c0, c1);
}

void PanelStepSse2(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t p,
                   std::int32_t c1) {
    // With p = 2 and rows = 6, i takes 3 and 5, so the last store spills into row 6, within
    // kPanelSpill.
    PanelStepBody<Pair>(panel, lanes, rows, p, c1);
}

} // namespace kernel::lu
