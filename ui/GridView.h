#pragma once

#include "ui/GridModel.h"
#include "ui/Twips.h"

#include "evaluate/grid/CellGrid.h"
#include "evaluate/grid/CellRange.h"
#include "evaluate/text/CellBlock.h"

#include <QTableView>

class QHelpEvent;

// A grid of cell texts with no header rows or columns: every cell is a matrix element. Sizes
// and places are given and reported in twips.
class GridView : public QTableView, public CellGrid {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    // Places the grid in its parent, in twips.
    void SetPlaceTwips(const twips::Rect& place);

    std::int32_t Rows() const override;
    void SetRows(std::int32_t rows) override;
    std::int32_t Cols() const override;
    void SetCols(std::int32_t cols) override;
    std::string TextMatrix(std::int32_t row, std::int32_t col) const override;
    void SetTextMatrix(std::int32_t row, std::int32_t col, const std::string& text) override;
    bool VisitRowTexts(std::int32_t row, std::int32_t first, std::int32_t count,
                       CellTextVisitor visit) const override;
    std::int16_t ColAlignment(std::int32_t col) const override;
    void SetColAlignment(std::int32_t col, std::int16_t alignment) override;
    std::int32_t ColWidth(std::int32_t col) const override;
    void SetColWidth(std::int32_t col, std::int32_t twips) override;
    std::int32_t RowHeight(std::int32_t row) const override;
    void SetRowHeight(std::int32_t row, std::int32_t twips) override;
    std::int32_t Row() const override;
    std::int32_t Col() const override;
    std::int32_t RowPos(std::int32_t row) const override;
    std::int32_t ColPos(std::int32_t col) const override;
    MemoryGrid NewContents(std::int32_t rows, std::int32_t cols) const override;
    void SwapContents(MemoryGrid& contents) override;
    float Left() const override { return left_; }
    float Top() const override { return top_; }

    // The one contiguous selection, or the current cell when nothing is selected.
    CellRange SelectedBlock() const;
    // Selects the block; the current cell stays where it is.
    void SelectBlock(const CellRange& range);
    void SetCurrentCell(std::int32_t row, std::int32_t col);
    // Writes a block with its top-left at (top, left), growing the grid to hold it; the grid
    // never shrinks. One model change, however large the block.
    void WriteBlock(std::int32_t top, std::int32_t left, const CellBlock& block);
    // Writes cells sorted by row, then column, into cells that are empty (in each row, from
    // the first given to the last given), as one model change.
    void WriteCells(const PlacedTexts& cells);
    // Empties the cells of the block, as one model change.
    void ClearBlock(const CellRange& range);
    // Whether typing a character that can start a number reports typingStarted.
    void SetTypeToEdit(bool on) { typeToEdit_ = on; }

    GridModel* gridModel() const { return model_; }
    // The rectangle of a cell in the view's viewport, for tests and tools that click cells.
    QRect CellRect(std::int32_t row, std::int32_t col) const;

signals:
    // A cell was clicked, after it became the current cell.
    void cellClicked();
    // A character that can start a number was typed on the focused grid.
    void typingStarted(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    double dpi() const;
    bool StartsANumber(const QString& text) const;
    // Repaints the focus frame and the current cell, which look different with the focus.
    void ShowFocusChange();
    void ShowWholeText(const QHelpEvent& event);
    // After a resize: the grid has a current cell whenever it has cells.
    void KeepACurrentCell(const QModelIndex& before);

    GridModel* model_;
    float left_ = 0.0f;
    float top_ = 0.0f;
    bool typeToEdit_ = false;
    // A left press without Shift that has not moved to another cell: its release is a click.
    bool clickPending_ = false;
    QPersistentModelIndex pressedCell_;
};
