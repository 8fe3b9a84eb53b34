#pragma once

// Grids written as text for the evaluator tests: G("1 2 | _ 4") is a 2 x 2 grid whose cell
// (1, 0) is empty.
#include "evaluate/MemoryGrid.h"

#include <QtTest>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A grid's size and texts, row by row.
struct Grid {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::vector<std::string> texts;
    bool operator==(const Grid&) const = default;
};

// Rows apart by '|', cells by blanks; "_" is an empty cell: G("1 2 | _ 4").
Grid G(const std::string& layout) {
    Grid grid;
    std::istringstream rows(layout);
    std::string row;
    while (std::getline(rows, row, '|')) {
        std::istringstream cells(row);
        std::string cell;
        std::int32_t cols = 0;
        while (cells >> cell) {
            grid.texts.push_back(cell == "_" ? std::string() : cell);
            ++cols;
        }
        grid.cols = cols;
        ++grid.rows;
    }
    return grid;
}

Grid StateOf(const MemoryGrid& grid) {
    return {grid.Rows(), grid.Cols(), grid.Texts()};
}

void Load(MemoryGrid& grid, const Grid& state) {
    grid.Fill(state.rows, state.cols, state.texts);
}

// Shown by QCOMPARE when two grids differ.
char* toString(const Grid& grid) {
    std::string text = std::to_string(grid.rows) + "x" + std::to_string(grid.cols) + ":";
    for (const std::string& cell : grid.texts)
        text += " [" + cell + "]";
    return qstrdup(text.c_str());
}

bool IsFormatted(const MemoryGrid& grid) {
    for (std::int32_t c = 0; c < grid.Cols(); ++c)
        if (grid.ColAlignment(c) != 0 || grid.ColWidth(c) != 560)
            return false;
    for (std::int32_t r = 0; r < grid.Rows(); ++r)
        if (grid.RowHeight(r) != 280)
            return false;
    return true;
}

} // namespace
