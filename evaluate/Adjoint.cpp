/*
 * Passes the adjoint to SquareResult, which takes the operation as its argument.
 */
#include "evaluate/cEvaluate.h"

void cEvaluate::MatrixAdjoint() {
    SquareResult(exact::Operation::Adjoint);
}
