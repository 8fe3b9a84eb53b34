#pragma once

#include "evaluate/CellGrid.h"
#include "evaluate/MemoryGrid.h"
#include "evaluate/MessageSink.h"
#include "evaluate/NumberText.h"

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

    virtual CellGrid& GridA() = 0;
    virtual CellGrid& GridB() = 0;
    virtual CellGrid& GridR() = 0;

    // An operation puts its finished result into a grid: contents (made by grid.NewContents)
    // goes in whole, and afterwards holds what the grid held.
    virtual void ReplaceContents(CellGrid& grid, MemoryGrid& contents) {
        grid.SwapContents(contents);
    }

    virtual void SetRowsAText(const std::string& text) = 0;
    virtual void SetColumnsAText(const std::string& text) = 0;

    virtual std::string ChooserText(ChooserBox box) = 0;

    virtual MessageSink& Messages() = 0;
    virtual NumberFormat Format() const = 0;

    // Told now and then, during a long operation, the share of it done so far (0 to 1). False
    // means the user wants it stopped: the operation then returns and changes nothing.
    virtual bool KeepGoing(double done) {
        (void)done;
        return true;
    }
};
