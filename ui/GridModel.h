#pragma once

#include "evaluate/CellBlock.h"
#include "evaluate/MemoryGrid.h"

#include <QAbstractTableModel>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Cells with text, each where it stands, their texts laid end to end in one string: a cell
// costs its place and the bytes of its text, however short.
class PlacedTexts {
public:
    void Add(std::int32_t row, std::int32_t col, std::string_view text);
    // Gives back the room kept for more cells.
    void ShrinkToFit();

    std::size_t size() const { return places_.size(); }
    bool empty() const { return places_.empty(); }
    std::int32_t Row(std::size_t i) const { return places_[i].row; }
    std::int32_t Col(std::size_t i) const { return places_[i].col; }
    std::string_view Text(std::size_t i) const;
    // The heap bytes held.
    std::size_t Bytes() const;
    // The heap bytes a cell of the text adds, the room kept for more aside.
    static std::size_t BytesFor(std::string_view text) { return sizeof(Place) + text.size(); }

private:
    struct Place {
        std::int32_t row;
        std::int32_t col;
        // One past the text's last byte in texts_.
        std::size_t end;
    };
    std::vector<Place> places_;
    std::string texts_;
};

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
