#include "support/MemoryWorkbench.h"

MemoryWorkbench::MemoryWorkbench() : a(2, 2), b(2, 2), r(2, 2) {
    r.Fill(2, 2, {"0", "0", "0", "0"});
}

MemoryWorkbench::MemoryWorkbench(const Grid& gridA, const Grid& gridB, const Grid& gridR) {
    Load(a, gridA);
    Load(b, gridB);
    Load(r, gridR);
}

WorkbenchState StateOf(const MemoryWorkbench& bench) {
    return {StateOf(bench.a), StateOf(bench.b), StateOf(bench.r), bench.rowsAText,
            bench.columnsAText};
}

MemoryGrid::Look MemoryWorkbench::LookOf(const CellGrid& grid) const {
    // The grids are a, b and r, unless a test gives a grid of another kind.
    const auto* store = dynamic_cast<const MemoryGrid*>(&grid);
    return store ? store->DefaultLook() : MemoryGrid::Look();
}
