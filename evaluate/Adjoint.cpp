#include "evaluate/cEvaluate.h"
#include "evaluate/kernels/Elimination.h"

void cEvaluate::MatrixAdjoint() {
    const auto a = ReadSquareA();
    if (!a)
        return;
    const auto cofactors = Cofactors(*a);
    if (!cofactors)
        return;
    WriteResult(kernel::AdjointFromCofactors(*cofactors));
}
