#pragma once

#include "ui/GridModel.h"
#include "ui/GridView.h"

#include "evaluate/grid/CellGrid.h"
#include "evaluate/grid/MemoryGrid.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLineEdit;

// One change to the grids that can be taken back and made again. A step holds only what its
// change replaced; Exchange puts that back and holds what it replaced in turn, so undo and redo
// are one and the same move, and each finds the grids as the other left them.
class UndoStep {
public:
    virtual ~UndoStep() = default;

    virtual void Exchange() = 0;
    // The memory the step holds, in bytes: its own object and every block it keeps, as the
    // allocator lays them out (HeapBlockBytes).
    virtual std::size_t Bytes() const = 0;
};

// A step made before its change, or nothing when the memory for it cannot be had: the change
// then goes ahead without it, and the history, which cannot take it back, is emptied.
template <typename Step, typename... Args> std::unique_ptr<Step> MakeStep(Args&&... args) {
    try {
        return std::make_unique<Step>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The texts of a grid's two size boxes.
class SizeBoxTexts {
public:
    // Holds the texts the boxes show now.
    SizeBoxTexts(QLineEdit* rows, QLineEdit* columns);
    SizeBoxTexts(QLineEdit* rows, QLineEdit* columns, QString rowsText, QString columnsText);

    void Exchange();
    // The texts' blocks; the object lies in the step that holds it.
    std::size_t Bytes() const;

private:
    QLineEdit* rows_;
    QLineEdit* columns_;
    QString rowsText_;
    QString columnsText_;
};

// A stored cell edit: the cell's one former text.
class CellStep : public UndoStep {
public:
    // Holds the cell's text now.
    CellStep(CellGrid& grid, std::int32_t row, std::int32_t col);

    void Exchange() override;
    std::size_t Bytes() const override;

private:
    CellGrid& grid_;
    std::int32_t row_;
    std::int32_t col_;
    std::string text_;
};

// Whole grids exchanged with stores of the same kind, as an operation writes its result or a
// file is opened: swaps, never copies, however large the grids.
class ContentsStep : public UndoStep {
public:
    // Swaps contents into the grid and keeps what the grid held, leaving contents empty; a grid
    // replaced twice keeps what it held first. A failed allocation throws before any change.
    void Replace(CellGrid& grid, MemoryGrid& contents);
    // Holds the boxes' texts now, unless they are held already.
    void KeepBoxes(QLineEdit* rows, QLineEdit* columns);
    bool Empty() const { return grids_.empty() && !boxes_; }

    void Exchange() override;
    std::size_t Bytes() const override;

private:
    struct Kept {
        CellGrid* grid;
        std::unique_ptr<MemoryGrid> contents;
    };
    std::vector<Kept> grids_;
    std::optional<SizeBoxTexts> boxes_;
};

// A change to a block of a grid's cells and perhaps to its size: a paste, a clear, a resize.
// It holds the grid's size, the texts of the block and of the cells that only one of the two
// sizes has (those a shrink loses), and for a change that formats rows and columns, every row's
// and column's format that differs from the grid's look, and the size boxes when given.
class RegionStep : public UndoStep {
public:
    // Holds the grid as it is now, before a change to block that leaves it rows x cols; when
    // the texts to hold would take more than mostBytes, it holds nothing and is too large.
    RegionStep(GridView& grid, const CellRange& block, std::int32_t rows, std::int32_t cols,
               bool withFormats, std::optional<SizeBoxTexts> boxes,
               std::size_t mostBytes = std::numeric_limits<std::size_t>::max());

    // Whether any cell held text, that is whether the change to the cells can change anything.
    bool HoldsText() const;

    void Exchange() override;
    std::size_t Bytes() const override;

private:
    struct Formats {
        std::vector<std::pair<std::int32_t, std::int32_t>> widths;
        std::vector<std::pair<std::int32_t, std::int32_t>> heights;
        std::vector<std::pair<std::int32_t, std::int16_t>> alignments;
    };
    // One side of the exchange: the cells are parted by the rectangles they are written back
    // into, each of which is empty by then.
    struct State {
        std::int32_t rows = 0;
        std::int32_t cols = 0;
        PlacedTexts inBlock; // the block within both sizes
        PlacedTexts below;   // rows past both sizes' rows
        PlacedTexts beside;  // above those, columns past both sizes' columns
        std::optional<Formats> formats;
    };

    // The heap bytes Capture will copy, as PlacedTexts counts them.
    std::size_t CaptureBytes() const;
    // The grid's texts and formats as the step keeps them; throws std::bad_alloc, before any
    // copy, when the memory seam refuses bytes.
    State Capture(std::size_t bytes) const;
    CellRange BlockWithinBoth() const;
    // Where the held texts lie in a grid of rows x cols: the block within both sizes, the rows
    // below both, and the columns beside both above those.
    std::array<CellRange, 3> Parts(std::int32_t rows, std::int32_t cols) const;
    static Formats CaptureFormats(const MemoryGrid& store);
    void PutFormats(const Formats& now, const Formats& held);

    GridView& grid_;
    CellRange block_;
    // Every cell outside commonRows_ x commonCols_ exists in at most one of the two sizes.
    std::int32_t commonRows_;
    std::int32_t commonCols_;
    bool withFormats_;
    bool tooLarge_ = false;
    State held_;
    std::optional<SizeBoxTexts> boxes_;
};
