#pragma once

#include "evaluate/grid/CellGrid.h"
#include "evaluate/grid/CellRow.h"
#include "evaluate/grid/RowTexts.h"
#include "evaluate/grid/SparseValues.h"
#include "evaluate/text/NumberText.h"
#include "evaluate/work/ShareWork.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
