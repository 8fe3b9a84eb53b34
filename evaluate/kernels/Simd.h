#pragma once

#if !defined(__GNUC__)
#error "The kernels use the vector extensions of GCC and Clang; build with one of them."
#endif

// W doubles side by side for the kernels' inner loops: W = kSse2 lanes in the registers every
// x86-64 CPU has, kAvx2 in those of AVX2. Each lane is an ordinary rounded double operation, so
// a loop over vectors keeps every element's arithmetic unchanged.
//
// A kernel is written once over W and always inlined into one entry point per width, whose
// instruction set it takes: the AVX2 entry points alone are built for AVX2
// ([[gnu::target("avx2")]], never FMA), so the rest of the program still runs on any x86-64 CPU.
// Vectors pass by reference, as a 32-byte vector by value outside AVX2 code would change the
// ABI. A scalar meets a vector as x * v, which puts x in every lane: V{} + x would turn -0.0
// into +0.0.
namespace kernel::simd {

constexpr int kSse2 = 2;
constexpr int kAvx2 = 4;

// A class template, as GCC drops vector_size from an alias template.
template <int W> struct VectorOf {
    typedef double type __attribute__((vector_size(W * sizeof(double))));
    // The same at the address of any double: loaded as a vector, not by memcpy, which would keep
    // a tile's sums on the stack.
    typedef double anywhere
        __attribute__((vector_size(W * sizeof(double)), aligned(sizeof(double)), may_alias));
};
template <int W> using Vector = typename VectorOf<W>::type;

template <class V>
using Anywhere = typename VectorOf<static_cast<int>(sizeof(V) / sizeof(double))>::anywhere;

template <class V> [[gnu::always_inline]] inline void Load(V& v, const double* p) {
    v = *reinterpret_cast<const Anywhere<V>*>(p);
}

template <class V> [[gnu::always_inline]] inline void Store(double* p, const V& v) {
    *reinterpret_cast<Anywhere<V>*>(p) = v;
}

} // namespace kernel::simd
