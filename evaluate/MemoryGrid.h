#pragma once

#include "evaluate/CellGrid.h"
#include "evaluate/CellRow.h"
#include "evaluate/NumberText.h"
#include "evaluate/kernels/ShareWork.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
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

// The texts of one row's cells that hold text, as (column, text) pairs in column order.
class RowTexts {
public:
    using value_type = std::pair<std::int32_t, std::string_view>;
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = RowTexts::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        iterator() = default;
        iterator(const CellRow* row, std::size_t slot) : row_(row), slot_(slot) { Settle(); }
        reference operator*() const { return cell_; }
        pointer operator->() const { return &cell_; }
        iterator& operator++() {
            ++slot_;
            Settle();
            return *this;
        }
        bool operator==(const iterator& other) const { return slot_ == other.slot_; }

    private:
        void Settle() {
            while (row_ != nullptr && slot_ < row_->Slots() && !row_->SlotAt(slot_, cell_))
                ++slot_;
        }
        const CellRow* row_ = nullptr;
        std::size_t slot_ = 0;
        value_type cell_;
    };

    RowTexts() = default;
    explicit RowTexts(const CellRow& row) : row_(&row) {}
    iterator begin() const { return {row_, 0}; }
    iterator end() const { return {row_, row_ == nullptr ? 0 : row_->Slots()}; }
    std::size_t size() const { return row_ == nullptr ? 0 : row_->TextCount(); }
    bool empty() const { return size() == 0; }

private:
    const CellRow* row_ = nullptr;
};

// Every row with text, in row order, as (row, RowTexts) pairs.
class TextRowsView {
public:
    using Rows = std::map<std::int32_t, CellRow>;
    using value_type = std::pair<std::int32_t, RowTexts>;
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TextRowsView::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        iterator() = default;
        iterator(Rows::const_iterator at, Rows::const_iterator end) : at_(at), end_(end) {
            Settle();
        }
        reference operator*() const { return row_; }
        pointer operator->() const { return &row_; }
        iterator& operator++() {
            ++at_;
            Settle();
            return *this;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        void Settle() {
            if (at_ != end_)
                row_ = {at_->first, RowTexts(at_->second)};
        }
        Rows::const_iterator at_;
        Rows::const_iterator end_;
        value_type row_;
    };

    explicit TextRowsView(const Rows& rows) : rows_(&rows) {}
    iterator begin() const { return {rows_->begin(), rows_->end()}; }
    iterator end() const { return {rows_->end(), rows_->end()}; }
    std::size_t size() const { return rows_->size(); }
    bool empty() const { return rows_->empty(); }

private:
    const Rows* rows_;
};

// A CellGrid kept in memory. Its memory grows with the cells that hold text and the rows and
// columns whose format differs from the default, not with Rows x Cols: each row with text is a
// CellRow, a run of 24-byte cells when it is mostly full and a list of its texts otherwise.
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
    bool VisitRowTexts(std::int32_t row, std::int32_t first, std::int32_t count,
                       CellTextVisitor visit) const override;
    // The cell's text as the grid holds it, valid until the grid next changes.
    std::string_view TextView(std::int32_t row, std::int32_t col) const;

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
    const SparseValues<std::int16_t>& ColAlignments() const { return alignments_; }

    std::int32_t Row() const override { return currentRow_; }
    std::int32_t Col() const override { return currentCol_; }
    std::int32_t RowPos(std::int32_t row) const override;
    std::int32_t ColPos(std::int32_t col) const override;
    float Left() const override { return left_; }
    float Top() const override { return top_; }

    void SetCurrentCell(std::int32_t row, std::int32_t col);
    void SetPlace(float left, float top);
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
    // Writes a rows x cols row-major block of numbers as the texts of rows 0 to rows - 1 from
    // column 0, as CellTextFromNumber writes them, each row replaced whole; numbers outside the
    // grid are left out. The rows are shared among threads when there are many cells. keepGoing,
    // when given, hears the share done as in kernel::ShareWork; when it answers false the write
    // stops with false, the rows not yet reached holding what they held.
    bool WriteNumbers(const double* values, std::int32_t rows, std::int32_t cols,
                      const NumberFormat& format, const kernel::KeepGoing& keepGoing = {});

    // Every row with text: the row's cells that hold text, ordered by column.
    TextRowsView TextRows() const { return TextRowsView(cells_); }

    // The bytes the grid's cells and formats hold on the heap, as the store counts them: what
    // its containers have asked for, the allocator's own overhead aside.
    std::size_t StoreBytes() const;
    // What the allocator keeps for the grid's cells and formats: StoreBytes() with each block's
    // header and rounding, as HeapBlockBytes tells them. This is the memory a kept grid holds.
    std::size_t HeldBytes() const;
    // At least StoreBytes() of any grid of at most 32767 rows and columns that WriteNumbers
    // filled with `cells` numbers in the format after FormatGrid formatted its rows and columns,
    // whatever its shape: 24 bytes a cell (more with a separator too long for a number's text to
    // fit its cell), plus what its rows and columns cost, at most 32767 of either. For a
    // 1000 x 1000 result that is under 30 bytes a cell. Operations can weigh a result's memory
    // with it before they allocate any.
    static std::size_t BytesForCells(std::size_t cells, const NumberFormat& format = {});

private:
    bool InRange(std::int32_t row, std::int32_t col) const {
        return row >= 0 && row < rows_ && col >= 0 && col < cols_;
    }

    std::int32_t rows_;
    std::int32_t cols_;
    std::map<std::int32_t, CellRow> cells_;
    std::size_t textCells_ = 0;
    SparseValues<std::int16_t> alignments_;
    SparseValues<std::int32_t> widths_;
    SparseValues<std::int32_t> heights_;
    std::int32_t currentRow_ = 0;
    std::int32_t currentCol_ = 0;
    float left_ = 0.0f;
    float top_ = 0.0f;
};
