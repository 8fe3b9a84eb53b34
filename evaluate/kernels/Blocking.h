#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

// What the blocked kernels share: room for their packed panels and strips, the count of blocks,
// the tiles at the edges of a block and the prefetch of the next tile.
namespace kernel {

struct FreeDoubles {
    void operator()(double* p) const { std::free(p); }
};
using Doubles = std::unique_ptr<double[], FreeDoubles>;

// Room for count doubles, not initialised, on a cache line boundary.
inline Doubles AllocateDoubles(std::size_t count) {
    constexpr std::size_t kLine = 64;
    const std::size_t bytes = std::max(kLine, (count * sizeof(double) + kLine - 1) / kLine * kLine);
    auto* p = static_cast<double*>(std::aligned_alloc(kLine, bytes));
    if (!p)
        throw std::bad_alloc();
    return Doubles(p);
}

// The number of blocks of d that cover n.
inline std::int32_t CeilDiv(std::int32_t n, std::int32_t d) {
    return (n + d - 1) / d;
}

// A tile at the bottom or right edge of a block of rows x cols tiles: the tile works on a full
// copy, and only the height x width elements that belong to the block go back.
template <std::int32_t rows, std::int32_t cols, typename Tile>
void EdgeTile(Tile tile, const double* left, const double* top, std::int32_t depth, double* r,
              std::size_t rStride, std::int32_t height, std::int32_t width) {
    double full[rows * cols] = {};
    for (std::int32_t i = 0; i < height; ++i)
        for (std::int32_t j = 0; j < width; ++j)
            full[i * cols + j] = r[i * rStride + j];
    tile(left, top, depth, full, cols);
    for (std::int32_t i = 0; i < height; ++i)
        for (std::int32_t j = 0; j < width; ++j)
            r[i * rStride + j] = full[i * cols + j];
}

// Touches the rows of a tile ahead of its use, its first and last columns of cols: the tile's
// first steps wait for them.
template <std::int32_t cols>
void PrefetchTile(const double* r, std::size_t rStride, std::int32_t height) {
    for (std::int32_t i = 0; i < height; ++i) {
        __builtin_prefetch(r + i * rStride);
        __builtin_prefetch(r + i * rStride + cols - 1);
    }
}

} // namespace kernel
