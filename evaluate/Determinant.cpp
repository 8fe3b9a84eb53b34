#include "evaluate/cEvaluate.h"

void cEvaluate::MatrixDeterminant() {}

