#include "evaluate/kernels/Rearrange.h"
#include "evaluate/operations/cEvaluate.h"

void cEvaluate::TransposeMatrix() {
    Guarded([this] {
        const auto a = ReadChecked(bench_.GridA());
        if (!a || !Fits(a->rows(), a->cols()))
            return;
        Produce(bench_.GridR(), Check::Finite,
                [&](const kernel::KeepGoing&, Refusal&) -> std::optional<DoubleMatrix> {
                    return kernel::Transpose(*a);
                });
    });
}
