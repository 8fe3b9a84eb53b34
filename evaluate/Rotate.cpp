/*
 * Both rotations return at once and leave every grid unchanged.
 */
#include "evaluate/cEvaluate.h"

void cEvaluate::RotateRightMatrix() {}

void cEvaluate::RotateBottomMatrix() {}

