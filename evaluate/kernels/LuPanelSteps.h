#pragma once

#include "evaluate/kernels/LuKernels.h"

#include <cstddef>
#include <cstdint>

// The bodies of the panel kernels for a vector type V of two or four doubles. Included by
// LuSse2.cpp and LuAvx2.cpp only, each building it for its own instruction set; it has internal
// linkage and calls nothing from the standard library, so that code built for AVX2 cannot
// stand in for the other at link time.
namespace kernel::lu {
namespace {

template <class V> inline void LoadLanes(V& v, const double* p) {
    __builtin_memcpy(&v, p, sizeof v);
}

template <class V> inline void StoreLanes(double* p, const V& v) {
    __builtin_memcpy(p, &v, sizeof v);
}

// x - (+0) is x for every x, where V{} + x would turn -0 into +0.
template <class V> inline void Splat(V& v, double x) {
    v = x - V{};
}

// The rows from c0 down of C columns from c0 on take the steps 0 to c0 - 1, whose pivot rows'
// elements of those columns are u[q * kChunk + c]. Each column keeps its own sums in
// registers while the multipliers of the steps stream past.
template <class V, int C>
void UpdateChunkRows(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t c0,
                     const double* u) {
    constexpr std::int32_t kWidth = sizeof(V) / sizeof(double);
    double* x = panel + c0 * lanes;
    for (std::int32_t i = c0; i < rows; i += kWidth) {
        V sums[C];
#pragma GCC unroll 8
        for (int c = 0; c < C; ++c)
            LoadLanes(sums[c], x + c * lanes + i);
        for (std::int32_t q = 0; q < c0; ++q) {
            V f;
            LoadLanes(f, panel + q * lanes + i);
#pragma GCC unroll 8
            for (int c = 0; c < C; ++c) {
                V uq;
                Splat(uq, u[q * kChunk + c]);
                sums[c] = sums[c] - f * uq;
            }
        }
#pragma GCC unroll 8
        for (int c = 0; c < C; ++c)
            StoreLanes(x + c * lanes + i, sums[c]);
    }
}

template <class V>
void ChunkUpdateBody(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t c0,
                     std::int32_t c1) {
    // The pivot rows of the earlier steps first, each from the rows above it.
    for (std::int32_t i = 1; i < c0; ++i)
        for (std::int32_t q = 0; q < i; ++q) {
            const double f = panel[q * lanes + i];
            for (std::int32_t c = c0; c < c1; ++c) {
                double* x = panel + c * lanes;
                x[i] = x[i] - f * x[q];
            }
        }
    double u[kChunk * kMostPanel];
    for (std::int32_t q = 0; q < c0; ++q)
        for (std::int32_t c = 0; c < kChunk; ++c)
            u[q * kChunk + c] = c0 + c < c1 ? panel[(c0 + c) * lanes + q] : 0.0;
    switch (c1 - c0) {
    case 1:
        return UpdateChunkRows<V, 1>(panel, lanes, rows, c0, u);
    case 2:
        return UpdateChunkRows<V, 2>(panel, lanes, rows, c0, u);
    case 3:
        return UpdateChunkRows<V, 3>(panel, lanes, rows, c0, u);
    case 4:
        return UpdateChunkRows<V, 4>(panel, lanes, rows, c0, u);
    case 5:
        return UpdateChunkRows<V, 5>(panel, lanes, rows, c0, u);
    case 6:
        return UpdateChunkRows<V, 6>(panel, lanes, rows, c0, u);
    case 7:
        return UpdateChunkRows<V, 7>(panel, lanes, rows, c0, u);
    default:
        return UpdateChunkRows<V, 8>(panel, lanes, rows, c0, u);
    }
}

template <class V>
void PanelStepBody(double* panel, std::ptrdiff_t lanes, std::int32_t rows, std::int32_t p,
                   std::int32_t c1) {
    constexpr std::int32_t kWidth = sizeof(V) / sizeof(double);
    double* f = panel + p * lanes;
    V pivot;
    Splat(pivot, f[p]);
    for (std::int32_t i = p + 1; i < rows; i += kWidth) {
        V x;
        LoadLanes(x, f + i);
        StoreLanes(f + i, x / pivot);
    }
    for (std::int32_t c = p + 1; c < c1; ++c) {
        double* x = panel + c * lanes;
        V u;
        Splat(u, x[p]);
        for (std::int32_t i = p + 1; i < rows; i += kWidth) {
            V xi, fi;
            LoadLanes(xi, x + i);
            LoadLanes(fi, f + i);
            StoreLanes(x + i, xi - fi * u);
        }
    }
}

} // namespace
} // namespace kernel::lu
