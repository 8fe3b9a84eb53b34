#include "evaluate/cEvaluate.h"
#include "evaluate/kernels/Elimination.h"

void cEvaluate::MatrixAdjoint() {
    Guarded([this] {
        const auto a = ReadSquareA();
        // The cofactors stand beside the result, and the kernel works beside them.
        if (!a || !Fits(a->rows(), a->cols(),
                        std::uint64_t{8} * a->rows() * a->cols() +
                            kernel::CofactorsWorkingBytes(a->rows())))
            return;
        Produce(bench_.GridR(), Check::Finite,
                [&](const kernel::KeepGoing& keepGoing, Refusal&) -> std::optional<DoubleMatrix> {
                    const auto cofactors = Cofactors(*a, keepGoing);
                    if (!cofactors)
                        return std::nullopt;
                    return kernel::AdjointFromCofactors(*cofactors);
                });
    });
}
