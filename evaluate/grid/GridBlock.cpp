/*
 * Copies a rectangle of a grid into a row-major block, and finds the first blank cell by looking
 * for a gap among the stored texts.
 */
#include "evaluate/grid/GridBlock.h"

#include <string>
#include <string_view>

CellBlock GridBlock(const CellGrid& grid, std::int32_t top, std::int32_t left, std::int32_t rows,
                    std::int32_t cols) {
    CellBlock block{rows, cols, {}};
    if (rows <= 0 || cols <= 0)
        return block;
    // Cells outside the grid stay empty; the others are copied from the row's own texts.
    block.texts.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (std::int32_t i = 0; i < rows; ++i) {
        std::string* texts = block.texts.data() + static_cast<std::size_t>(i) * cols;
        // The visitor is given grid columns, so left is subtracted: with left -1, column 0 lands
        // in texts[1] and texts[0] stays empty.
        grid.VisitRowTexts(top + i, left, cols, [&](std::int32_t c, std::string_view text) {
            texts[c - left].assign(text);
            return true;
        });
    }
    return block;
}

std::optional<std::pair<std::int32_t, std::int32_t>> FirstEmptyCell(const MemoryGrid& grid) {
    const auto& rows = grid.TextRows();
    auto row = rows.begin();
    for (std::int32_t r = 0; r < grid.Rows(); ++r, ++row) {
        // Rows come in ascending order, so a mismatch means that row r has no stored text.
        if (row == rows.end() || row->first != r)
            return std::pair{r, 0};
        std::int32_t next = 0;
        for (const auto& [c, text] : row->second) {
            if (c >= grid.Cols())
                break;
            // A jump in columns reveals an empty cell: texts in 0, 1 and 3 give column 2.
            if (c != next || TrimBlanks(text).empty())
                return std::pair{r, next};
            ++next;
        }
        if (next < grid.Cols())
            return std::pair{r, next};
    }
    return std::nullopt;
}
