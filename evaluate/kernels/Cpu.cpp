/*
 * Detects AVX2 at run time through compiler builtins.
 */
#include "evaluate/kernels/Cpu.h"

namespace kernel {

bool HasAvx2() {
    // Concurrent first calls wait for one initialization.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

} // namespace kernel
