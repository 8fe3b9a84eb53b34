#include "evaluate/cEvaluate.h"

void cEvaluate::MatrixAdjoint() {}

