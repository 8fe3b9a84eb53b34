#include "evaluate/EliminationKernels.h"
#include "evaluate/Messages.h"
#include "evaluate/cEvaluate.h"

void cEvaluate::MatrixAdjoint() {
    // The minors' matrix takes its size with the first minor, once every cell has passed.
    DoubleMatrix minor;
    const auto a = ReadChecked(bench_.GridA());
    if (!a)
        return;
    if (a->rows() != a->cols()) {
        ShowError(msg::kSquare);
        return;
    }
    WriteResult(AdjointFromCofactors(CofactorMatrix(*a, minor)));
}
