#include "evaluate/EliminationKernels.h"
#include "evaluate/cEvaluate.h"

void cEvaluate::MatrixAdjoint() {
    const auto a = ReadSquareA();
    if (!a)
        return;
    const auto cofactors = Cofactors(*a);
    if (!cofactors)
        return;
    WriteResult(AdjointFromCofactors(*cofactors));
}
