#include "evaluate/Messages.h"
#include "evaluate/cEvaluate.h"
#include "evaluate/kernels/Elimination.h"

#include <cmath>

void cEvaluate::MatrixInverse() {
    auto a = ReadSquareA();
    if (!a)
        return;
    // Every cofactor is taken before the elimination overwrites A.
    const auto cofactors = Cofactors(*a);
    if (!cofactors)
        return;
    const auto last = static_cast<std::int16_t>(a->rows() - 1);
    const double d = DeterminantOf(*a, last, last);
    if (d == 0.0) {
        bench_.Messages().ShowMessage(msg::kInverseZero, msg::kTitleMessage);
        return;
    }
    if (!std::isfinite(d)) {
        ShowError(msg::kOutsideDouble);
        return;
    }
    // A cofactor that is not finite gives a quotient that is not finite either.
    WriteResult(kernel::InverseFromCofactors(*cofactors, d));
}
