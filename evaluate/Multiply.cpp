#include "evaluate/cEvaluate.h"

void cEvaluate::MultiplyMatrix() {}

