#pragma once

#include <cstring>

#if !defined(__GNUC__)
#error "The kernels use the vector extensions of GCC and Clang; build with one of them."
#endif

namespace kernel {

// Two doubles side by side for the kernels' inner loops; each lane is an ordinary rounded
// double operation, so a loop over pairs keeps every element's arithmetic unchanged.
using DoublePair = double __attribute__((vector_size(16)));

inline DoublePair LoadPair(const double* p) {
    DoublePair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StorePair(double* p, DoublePair v) {
    std::memcpy(p, &v, sizeof v);
}

inline DoublePair Broadcast(double x) {
    return DoublePair{x, x};
}

} // namespace kernel
