#include "evaluate/kernels/Sums.h"
#include "evaluate/operations/cEvaluate.h"

void cEvaluate::MatrixTrace() {
    RunRefusingTooLarge([this] {
        // Every cell is read and tested, although only the diagonal is summed.
        const auto a = ReadSquareA();
        if (!a)
            return;
        WriteResult(DoubleMatrix(1, 1, kernel::Trace(*a)));
    });
}
