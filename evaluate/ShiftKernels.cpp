#include "evaluate/ShiftKernels.h"
