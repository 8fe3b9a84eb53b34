/*
 * Passes the inverse of A to SquareResult, which does the work.
 */
#include "evaluate/operations/cEvaluate.h"

void cEvaluate::MatrixInverse() {
    SquareResult(exact::Operation::Inverse);
}
