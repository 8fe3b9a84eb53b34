#include "evaluate/Messages.h"
#include "evaluate/cEvaluate.h"
#include "evaluate/kernels/Elimination.h"

#include <cmath>

void cEvaluate::MatrixInverse() {
    Guarded([this] {
        auto a = ReadSquareA();
        // The cofactors stand beside the result, and the kernel works beside them.
        if (!a || !Fits(a->rows(), a->cols(),
                        std::uint64_t{8} * a->rows() * a->cols() +
                            kernel::CofactorsWorkingBytes(a->rows())))
            return;
        Produce(bench_.GridR(), Check::Finite,
                [&](const kernel::KeepGoing& keepGoing,
                    Refusal& refusal) -> std::optional<DoubleMatrix> {
                    // Every cofactor is taken before the elimination overwrites A.
                    const auto cofactors = Cofactors(*a, keepGoing);
                    if (!cofactors)
                        return std::nullopt;
                    const auto last = static_cast<std::int16_t>(a->rows() - 1);
                    const double d = DeterminantOf(*a, last, last);
                    if (d == 0.0) {
                        refusal = {msg::kInverseZero, msg::kTitleMessage};
                        return std::nullopt;
                    }
                    if (!std::isfinite(d)) {
                        refusal = {msg::kOutsideDouble, msg::kTitleError};
                        return std::nullopt;
                    }
                    // A cofactor that is not finite gives a quotient that is not finite either.
                    return kernel::InverseFromCofactors(*cofactors, d);
                });
    });
}
