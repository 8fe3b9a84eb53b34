/*
 * Writes A's transpose into R, so 2 x 3 becomes 3 x 2.
 */
#include "evaluate/cEvaluate.h"
#include "evaluate/kernels/Layout.h"

void cEvaluate::TransposeMatrix() {
    const auto a = ReadChecked(bench_.GridA());
    if (!a)
        return;
    WriteResult(kernel::Transpose(*a));
}
