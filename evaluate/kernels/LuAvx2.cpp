#include "evaluate/kernels/LuKernels.h"

#include <cstddef>
#include <cstdint>

// Only what follows is built for AVX2, so the rest of the program still runs on any x86-64
// CPU. The target has no FMA: each product and each difference is rounded on its own.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "evaluate/kernels/LuPanelSteps.h"

namespace kernel::lu {

using Quad = double __attribute__((vector_size(32)));

void ChunkUpdateAvx2(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t c0,
                     std::int32_t c1) {
    ChunkUpdateBody<Quad>(panel, lanes, rows, c0, c1);
}

void PanelStepAvx2(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t p,
                   std::int32_t c1) {
    PanelStepBody<Quad>(panel, lanes, rows, p, c1);
}

} // namespace kernel::lu

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
