#pragma once

namespace kernel {

// Whether this CPU runs AVX2 instructions; asked of the CPU once, on the first call.
bool HasAvx2();

} // namespace kernel
