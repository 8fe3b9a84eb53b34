/*
 * Hands the work to SquareResult, naming inversion as the operation.
 */
#include "evaluate/cEvaluate.h"

void cEvaluate::MatrixInverse() {
    SquareResult(exact::Operation::Inverse);
}
