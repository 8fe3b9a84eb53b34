#include "evaluate/cEvaluate.h"

void cEvaluate::MatrixTrace() {}

