#include "evaluate/ProductKernels.h"
#include "evaluate/cEvaluate.h"

void cEvaluate::TransposeMatrix() {
    const auto a = ReadChecked(bench_.GridA());
    if (!a)
        return;
    WriteResult(TransposeOf(*a));
}
