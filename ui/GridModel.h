#pragma once

#include "evaluate/grid/MemoryGrid.h"
#include "evaluate/grid/PlacedTexts.h"
#include "evaluate/text/CellBlock.h"

#include <QAbstractTableModel>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The cell texts and formats of one grid, kept in an in-memory grid so that memory grows with
// the cells that hold text. Resizing emits the row and column insert and remove signals.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const MemoryGrid& store() const { return store_; }
    void SetRows(std::int32_t rows);
    void SetCols(std::int32_t cols);
    void SetText(std::int32_t row, std::int32_t col, const std::string& text);
    // Writes the block with its top-left at (top, left), first growing the grid to hold it (one
    // insert of rows, one of columns), then signalling the block's cells in one change.
    void WriteBlock(std::int32_t top, std::int32_t left, const CellBlock& block);
    // Writes cells sorted by row, then column, as one change. In each row, the cells from the
    // first given to the last given must be empty now: each row is merged once.
    void WriteCells(const PlacedTexts& cells);
    // Empties rows x cols cells from (top, left), signalled as one change.
    void ClearBlock(std::int32_t top, std::int32_t left, std::int32_t rows, std::int32_t cols);
    // Exchanges the whole store with contents, signalled as one reset of the model.
    void SwapContents(MemoryGrid& contents);
    void SetColAlignment(std::int32_t col, std::int16_t alignment);
    void SetColWidth(std::int32_t col, std::int32_t twips) { store_.SetColWidth(col, twips); }
    void SetRowHeight(std::int32_t row, std::int32_t twips) { store_.SetRowHeight(row, twips); }

private:
    void BlockChanged(std::int32_t top, std::int32_t left, std::int32_t rows, std::int32_t cols);

    MemoryGrid store_;
};
