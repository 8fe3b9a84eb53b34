#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

// Room for the packed panels and strips of the blocked kernels.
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

} // namespace kernel
