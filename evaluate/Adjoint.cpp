#include "evaluate/EliminationKernels.h"
#include "evaluate/Messages.h"
#include "evaluate/cEvaluate.h"

void cEvaluate::MatrixAdjoint() {
    const auto a = ReadChecked(bench_.GridA());
    if (!a)
        return;
    if (a->rows() != a->cols()) {
        ShowError(msg::kSquare);
        return;
    }
    const auto cofactors = Cofactors(*a);
    if (!cofactors)
        return;
    WriteResult(AdjointFromCofactors(*cofactors));
}
