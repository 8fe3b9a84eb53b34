#include "evaluate/cEvaluate.h"

void cEvaluate::TransposeMatrix() {}

