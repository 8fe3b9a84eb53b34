/*
 * Keeps a grid's texts sparsely: a map from row number to a list of (column, text) pairs sorted by
 * column. Only cells with text are stored, a row without any has no entry, and textCells_ counts
 * the stored cells; each method that changes cells keeps these three rules. A missing entry reads
 * as an empty text, so growing the grid creates nothing, while shrinking it has to remove what
 * falls outside.
 */
#include "evaluate/MemoryGrid.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace {

// Gives the first stored cell at or after col, or the row's end. It is a binary search, so it
// depends on the row being sorted.
auto FindColumn(MemoryGrid::RowCells& row, std::int32_t col) {
    return std::lower_bound(row.begin(), row.end(), col,
                            [](const auto& cell, std::int32_t c) { return cell.first < c; });
}

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

MemoryGrid::MemoryGrid(std::int32_t rows, std::int32_t cols, Look look)
    : rows_(std::max(rows, 0)), cols_(std::max(cols, 0)), alignments_(look.alignment),
      widths_(look.colWidth), heights_(look.rowHeight) {}

void MemoryGrid::SetRows(std::int32_t rows) {
    rows = std::max(rows, 0);
    // Each row's cells are taken off the count before the row is erased. Growing needs no such
    // work.
    if (rows < rows_) {
        for (auto it = cells_.lower_bound(rows); it != cells_.end(); it = cells_.erase(it))
            textCells_ -= it->second.size();
        heights_.truncate(rows);
    }
    rows_ = rows;
    // An empty grid keeps 0 as its current row, because the inner max stops the index from
    // reaching -1.
    currentRow_ = std::min(currentRow_, std::max(rows_ - 1, 0));
}

void MemoryGrid::SetCols(std::int32_t cols) {
    cols = std::max(cols, 0);
    if (cols < cols_) {
        for (auto it = cells_.begin(); it != cells_.end();) {
            RowCells& row = it->second;
            const auto from = FindColumn(row, cols);
            // Cutting a row with columns 0, 1 and 4 down to 2 columns removes one cell, so the
            // count drops by one before the erase.
            textCells_ -= static_cast<std::size_t>(row.end() - from);
            row.erase(from, row.end());
            // erase returns the following row, so the loop header has no step of its own.
            it = row.empty() ? cells_.erase(it) : std::next(it);
        }
        alignments_.truncate(cols);
        widths_.truncate(cols);
    }
    cols_ = cols;
    currentCol_ = std::min(currentCol_, std::max(cols_ - 1, 0));
}

// An empty cell and a position outside the grid look the same here: both give an empty string.
std::string MemoryGrid::TextMatrix(std::int32_t row, std::int32_t col) const {
    const auto rowIt = cells_.find(row);
    if (rowIt == cells_.end())
        return {};
    const RowCells& cells = rowIt->second;
    const auto it =
        std::lower_bound(cells.begin(), cells.end(), col,
                         [](const auto& cell, std::int32_t c) { return cell.first < c; });
    return it != cells.end() && it->first == col ? it->second : std::string();
}

void MemoryGrid::SetTextMatrix(std::int32_t row, std::int32_t col, const std::string& text) {
    if (!InRange(row, col))
        return;
    // Writing an empty text removes the cell, and the row with it when that was its last one.
    if (text.empty()) {
        const auto rowIt = cells_.find(row);
        if (rowIt == cells_.end())
            return;
        RowCells& cells = rowIt->second;
        const auto it = FindColumn(cells, col);
        if (it != cells.end() && it->first == col) {
            cells.erase(it);
            --textCells_;
            if (cells.empty())
                cells_.erase(rowIt);
        }
        return;
    }
    // The index operator creates a missing row. Empty texts have returned by now, so the row is
    // sure to receive a cell.
    RowCells& cells = cells_[row];
    // Rows are mostly written from left to right, so try the end first.
    if (cells.empty() || cells.back().first < col) {
        cells.emplace_back(col, text);
        ++textCells_;
        return;
    }
    const auto it = FindColumn(cells, col);
    if (it != cells.end() && it->first == col) {
        it->second = text;
    } else {
        cells.emplace(it, col, text);
        ++textCells_;
    }
}

// Starts from the default look, not from the widths, heights and alignments this grid has now.
MemoryGrid MemoryGrid::NewContents(std::int32_t rows, std::int32_t cols) const {
    return MemoryGrid(rows, cols, DefaultLook());
}

// Exchanges containers instead of copying cells, so the cost does not grow with the number of
// texts. left_ and top_ are not exchanged.
void MemoryGrid::SwapContents(MemoryGrid& contents) {
    std::swap(rows_, contents.rows_);
    std::swap(cols_, contents.cols_);
    cells_.swap(contents.cells_);
    std::swap(textCells_, contents.textCells_);
    std::swap(alignments_, contents.alignments_);
    std::swap(widths_, contents.widths_);
    std::swap(heights_, contents.heights_);
    // Each side keeps its place and its current cell, as far as its new size allows.
    SetCurrentCell(currentRow_, currentCol_);
    contents.SetCurrentCell(contents.currentRow_, contents.currentCol_);
}

void MemoryGrid::SetColAlignment(std::int32_t col, std::int16_t alignment) {
    if (col >= 0 && col < cols_)
        alignments_.set(col, alignment);
}

void MemoryGrid::SetColWidth(std::int32_t col, std::int32_t twips) {
    if (col >= 0 && col < cols_)
        widths_.set(col, std::max(twips, 0));
}

void MemoryGrid::SetRowHeight(std::int32_t row, std::int32_t twips) {
    if (row >= 0 && row < rows_)
        heights_.set(row, std::max(twips, 0));
}

// Gives the top edge of a row as the sum of the heights before it. The clamp allows rows_ itself,
// which gives the bottom edge of the last row.
std::int32_t MemoryGrid::RowPos(std::int32_t row) const {
    return ClampToInt32(heights_.sumBelow(std::clamp(row, 0, rows_)));
}

std::int32_t MemoryGrid::ColPos(std::int32_t col) const {
    return ClampToInt32(widths_.sumBelow(std::clamp(col, 0, cols_)));
}

void MemoryGrid::SetCurrentCell(std::int32_t row, std::int32_t col) {
    currentRow_ = std::clamp(row, 0, std::max(rows_ - 1, 0));
    currentCol_ = std::clamp(col, 0, std::max(cols_ - 1, 0));
}

void MemoryGrid::SetPlace(float left, float top) {
    left_ = left;
    top_ = top;
}

// Texts are taken in row-major order. When there are too few, the remaining cells are set to
// empty, which also removes older texts there.
void MemoryGrid::Fill(std::int32_t rows, std::int32_t cols, const std::vector<std::string>& texts) {
    SetRows(rows);
    SetCols(cols);
    std::size_t k = 0;
    for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = 0; j < cols; ++j, ++k)
            SetTextMatrix(i, j, k < texts.size() ? texts[k] : std::string());
}

// Replaces a rectangle, row by row, with texts in row-major order; an empty text clears its cell.
// Parts outside the grid are skipped. texts must hold rows * cols entries, as it is indexed
// without a test.
void MemoryGrid::WriteBlock(std::int32_t top, std::int32_t left, std::int32_t rows,
                            std::int32_t cols, const std::vector<std::string>& texts) {
    const std::int32_t firstCol = std::max(left, 0);
    // The sum is formed in 64 bits, since left + cols may not fit in 32.
    const std::int32_t endCol =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{left} + cols, cols_));
    if (firstCol >= endCol)
        return;
    RowCells written;
    for (std::int32_t i = 0; i < rows; ++i) {
        const std::int64_t r = std::int64_t{top} + i;
        if (r < 0 || r >= rows_)
            continue;
        written.clear();
        // Counted from the block's own row i, not the grid's row r, so clipping does not shift the
        // texts. With left = -1, grid column 0 takes the second text of each block row.
        const std::size_t base = static_cast<std::size_t>(i) * static_cast<std::size_t>(cols);
        for (std::int32_t c = firstCol; c < endCol; ++c) {
            const std::string& text = texts[base + static_cast<std::size_t>(c - left)];
            if (!text.empty())
                written.emplace_back(c, text);
        }
        const auto rowIt = cells_.find(static_cast<std::int32_t>(r));
        if (rowIt == cells_.end()) {
            if (!written.empty()) {
                textCells_ += written.size();
                cells_.emplace(static_cast<std::int32_t>(r), std::move(written));
                // The list was moved into the map, so the scratch variable is given a fresh one
                // for the next row.
                written = RowCells();
            }
            continue;
        }
        RowCells& row = rowIt->second;
        const auto from = FindColumn(row, firstCol);
        const auto to = FindColumn(row, endCol);
        textCells_ -= static_cast<std::size_t>(to - from);
        textCells_ += written.size();
        // erase returns the place of the gap, so inserting there keeps the row sorted. With stored
        // columns 0, 2, 5 and new texts at 1 and 3 for columns 1 to 3, the row becomes 0, 1, 3, 5
        // and the count goes 3 - 1 + 2 = 4.
        row.insert(row.erase(from, to), std::make_move_iterator(written.begin()),
                   std::make_move_iterator(written.end()));
        if (row.empty())
            cells_.erase(rowIt);
    }
}

void MemoryGrid::ClearBlock(std::int32_t top, std::int32_t left, std::int32_t rows,
                            std::int32_t cols) {
    // The edges are kept in 64 bits so that a block reaching past the 32-bit range does not wrap.
    // No clipping is needed, because only stored cells are visited.
    const std::int64_t bottom = static_cast<std::int64_t>(top) + rows;
    const std::int64_t right = static_cast<std::int64_t>(left) + cols;
    for (auto it = cells_.lower_bound(top); it != cells_.end() && it->first < bottom;) {
        RowCells& row = it->second;
        const auto from = FindColumn(row, left);
        // A linear search, because right may exceed the 32-bit column that FindColumn takes.
        const auto to =
            std::find_if(from, row.end(), [&](const auto& cell) { return cell.first >= right; });
        textCells_ -= static_cast<std::size_t>(to - from);
        row.erase(from, to);
        it = row.empty() ? cells_.erase(it) : std::next(it);
    }
}

// Expands the store to one text per cell in row-major order, the order that Fill reads. With 4
// columns, cell (2, 1) goes to 2 * 4 + 1 = 9; cells not stored stay empty.
std::vector<std::string> MemoryGrid::Texts() const {
    std::vector<std::string> texts(static_cast<std::size_t>(rows_) * cols_);
    for (const auto& [row, cells] : cells_)
        for (const auto& [col, text] : cells)
            texts[static_cast<std::size_t>(row) * cols_ + col] = text;
    return texts;
}
