#include "evaluate/EliminationKernels.h"
