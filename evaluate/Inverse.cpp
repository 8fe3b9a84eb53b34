#include "evaluate/cEvaluate.h"

void cEvaluate::MatrixInverse() {}

