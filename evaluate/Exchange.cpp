#include "evaluate/cEvaluate.h"

void cEvaluate::ExchangeRows() {}

void cEvaluate::ExchangeColumns() {}

