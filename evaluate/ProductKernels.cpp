#include "evaluate/ProductKernels.h"
