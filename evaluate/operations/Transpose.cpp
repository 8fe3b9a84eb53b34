/*
 * Reads A and writes its transpose into R.
 */
#include "evaluate/kernels/Rearrange.h"
#include "evaluate/operations/cEvaluate.h"

void cEvaluate::TransposeMatrix() {
    RunRefusingTooLarge([this] {
        const auto a = ReadChecked(bench_.GridA());
        // A's own shape serves the memory check: 2 x 3 and 3 x 2 have equally many cells.
        if (!a || !ResultFitsOrRefuse(a->rows(), a->cols()))
            return;
        ComputeAndWrite(bench_.GridR(), Check::Finite,
                        [&](const kernel::KeepGoing&, Refusal&) -> std::optional<DoubleMatrix> {
                            return kernel::Transpose(*a);
                        });
    });
}
