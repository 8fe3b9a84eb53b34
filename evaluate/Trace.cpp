#include "evaluate/Messages.h"
#include "evaluate/ProductKernels.h"
#include "evaluate/cEvaluate.h"

void cEvaluate::MatrixTrace() {
    // Every cell is read and tested, although only the diagonal is summed.
    const auto a = ReadChecked(bench_.GridA());
    if (!a)
        return;
    if (a->rows() != a->cols()) {
        ShowError(msg::kSquare);
        return;
    }
    WriteResult(DoubleMatrix(1, 1, TraceOf(*a)));
}
