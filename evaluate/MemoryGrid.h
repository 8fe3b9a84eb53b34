#pragma once

#include "evaluate/CellGrid.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A value per index that is mostly one default: only the indices that differ are stored, so a
// grid of 32767 columns of one width costs nothing.
template <typename T> class SparseValues {
public:
    explicit SparseValues(T defaultValue) : default_(defaultValue) {}

    T get(std::int32_t index) const {
        const auto it = values_.find(index);
        return it == values_.end() ? default_ : it->second;
    }
    void set(std::int32_t index, T value) {
        if (value == default_)
            values_.erase(index);
        else
            values_[index] = value;
    }
    // Forgets every index at or above count.
    void truncate(std::int32_t count) { values_.erase(values_.lower_bound(count), values_.end()); }
    // Sum of the values of the indices below count.
    std::int64_t sumBelow(std::int32_t count) const {
        std::int64_t sum = static_cast<std::int64_t>(default_) * count;
        for (auto it = values_.begin(); it != values_.end() && it->first < count; ++it)
            sum += static_cast<std::int64_t>(it->second) - default_;
        return sum;
    }
    T defaultValue() const { return default_; }
    const std::map<std::int32_t, T>& exceptions() const { return values_; }

private:
    T default_;
    std::map<std::int32_t, T> values_;
};

// A CellGrid kept in memory. Its memory grows with the cells that hold text and the rows and
// columns whose format differs from the default, not with Rows x Cols.
class MemoryGrid : public CellGrid {
public:
    struct Look {
        std::int16_t alignment = 9;
        std::int32_t colWidth = 960;
        std::int32_t rowHeight = 240;
    };

    MemoryGrid() : MemoryGrid(2, 2) {}
    MemoryGrid(std::int32_t rows, std::int32_t cols) : MemoryGrid(rows, cols, Look()) {}
    MemoryGrid(std::int32_t rows, std::int32_t cols, Look look);

    std::int32_t Rows() const override { return rows_; }
    void SetRows(std::int32_t rows) override;
    std::int32_t Cols() const override { return cols_; }
    void SetCols(std::int32_t cols) override;

    std::string TextMatrix(std::int32_t row, std::int32_t col) const override;
    void SetTextMatrix(std::int32_t row, std::int32_t col, const std::string& text) override;

    std::int16_t ColAlignment(std::int32_t col) const override { return alignments_.get(col); }
    void SetColAlignment(std::int32_t col, std::int16_t alignment) override;
    std::int32_t ColWidth(std::int32_t col) const override { return widths_.get(col); }
    void SetColWidth(std::int32_t col, std::int32_t twips) override;
    std::int32_t RowHeight(std::int32_t row) const override { return heights_.get(row); }
    void SetRowHeight(std::int32_t row, std::int32_t twips) override;

    MemoryGrid NewContents(std::int32_t rows, std::int32_t cols) const override;
    void SwapContents(MemoryGrid& contents) override;
    // The formats that cells have until they are set.
    Look DefaultLook() const {
        return {alignments_.defaultValue(), widths_.defaultValue(), heights_.defaultValue()};
    }

    const SparseValues<std::int32_t>& ColWidths() const { return widths_; }
    const SparseValues<std::int32_t>& RowHeights() const { return heights_; }

    std::int32_t Row() const override { return currentRow_; }
    std::int32_t Col() const override { return currentCol_; }
    std::int32_t RowPos(std::int32_t row) const override;
    std::int32_t ColPos(std::int32_t col) const override;
    float Left() const override { return left_; }
    float Top() const override { return top_; }

    void SetCurrentCell(std::int32_t row, std::int32_t col);
    void SetPlace(float left, float top);
    // An upper estimate of the bytes the texts of `cells` numeric cells take, as a result
    // writes them.
    static std::size_t BytesForCells(std::size_t cells) { return cells * 96; }
    // The number of cells whose text is not empty.
    std::size_t TextCellCount() const { return textCells_; }
    // Sets every cell of a row-major list of texts, after sizing the grid to rows x cols.
    void Fill(std::int32_t rows, std::int32_t cols, const std::vector<std::string>& texts);
    // Sets the cells of rows top..top + rows - 1 and columns left..left + cols - 1 from a
    // row-major list of rows x cols texts; cells outside the grid are left out. Each row is
    // merged once, so the cost grows with the block and the texts already in its rows.
    void WriteBlock(std::int32_t top, std::int32_t left, std::int32_t rows, std::int32_t cols,
                    const std::vector<std::string>& texts);
    // Empties the cells of rows top..top + rows - 1 and columns left..left + cols - 1, visiting
    // only the cells that hold text.
    void ClearBlock(std::int32_t top, std::int32_t left, std::int32_t rows, std::int32_t cols);
    // Every cell's text, row by row.
    std::vector<std::string> Texts() const;

    // Every row with text: the row's cells that hold text, ordered by column.
    using RowCells = std::vector<std::pair<std::int32_t, std::string>>;
    const std::map<std::int32_t, RowCells>& TextRows() const { return cells_; }

private:
    bool InRange(std::int32_t row, std::int32_t col) const {
        return row >= 0 && row < rows_ && col >= 0 && col < cols_;
    }

    std::int32_t rows_;
    std::int32_t cols_;
    std::map<std::int32_t, RowCells> cells_;
    std::size_t textCells_ = 0;
    SparseValues<std::int16_t> alignments_;
    SparseValues<std::int32_t> widths_;
    SparseValues<std::int32_t> heights_;
    std::int32_t currentRow_ = 0;
    std::int32_t currentCol_ = 0;
    float left_ = 0.0f;
    float top_ = 0.0f;
};
