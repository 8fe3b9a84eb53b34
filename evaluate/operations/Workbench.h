#pragma once

#include "evaluate/MessageSink.h"
#include "evaluate/grid/CellGrid.h"
#include "evaluate/grid/MemoryGrid.h"
#include "evaluate/text/NumberText.h"

#include <functional>
#include <string>

// The parameter boxes of the operation chooser.
enum class ChooserBox {
    ExchangeRows1,
    ExchangeRows2,
    ExchangeColumns1,
    ExchangeColumns2,
    RotateRight,
    RotateBottom,
};

// Everything an operation reaches outside itself: the three grids, the size boxes of A, the
// chooser's parameter boxes, the message boxes and the number format of the user's locale.
class Workbench {
public:
    virtual ~Workbench() = default;

    // The grids, to be read: an operation changes a grid only through ReplaceContents.
    virtual CellGrid& GridA() = 0;
    virtual CellGrid& GridB() = 0;
    virtual CellGrid& GridR() = 0;
    // The default formats of the grid's cells, which a result built for it starts from. A
    // workbench that knows them as values gives them without making a store.
    virtual MemoryGrid::Look LookOf(const CellGrid& grid) const {
        return grid.NewContents(0, 0).DefaultLook();
    }

    // An operation puts its finished result into a grid: contents (built in the grid's LookOf)
    // goes in whole, and afterwards holds what the grid held.
    virtual void ReplaceContents(CellGrid& grid, MemoryGrid& contents) {
        grid.SwapContents(contents);
    }

    virtual void SetRowsAText(const std::string& text) = 0;
    virtual void SetColumnsAText(const std::string& text) = 0;

    virtual std::string ChooserText(ChooserBox box) = 0;

    virtual MessageSink& Messages() = 0;
    virtual NumberFormat Format() const = 0;

    // Runs the long part of an operation and returns when it has ended. The window runs it on
    // a worker thread and keeps itself drawn meanwhile, so KeepGoing may then be called from
    // that thread. An exception from work is thrown again here.
    virtual void RunWork(const std::function<void()>& work) { work(); }

    // Told now and then, during a long operation, the share of it done so far (0 to 1). False
    // means the user wants it stopped: the operation then returns and changes nothing.
    virtual bool KeepGoing(double done) {
        (void)done;
        return true;
    }
};
