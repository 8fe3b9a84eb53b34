#pragma once

// A text header that reaches up into the grid: the layer check must refuse it.
#include "evaluate/grid/CellGrid.h"
