/*
 * Computes the adjoint of A by handing the operation to SquareResult.
 */
#include "evaluate/operations/cEvaluate.h"

void cEvaluate::MatrixAdjoint() {
    SquareResult(exact::Operation::Adjoint);
}
