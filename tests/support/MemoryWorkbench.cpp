#include "support/MemoryWorkbench.h"

MemoryWorkbench::MemoryWorkbench() : a(2, 2), b(2, 2), r(2, 2) {
    r.Fill(2, 2, {"0", "0", "0", "0"});
}
