#pragma once

#include "evaluate/DoubleMatrix.h"
#include "evaluate/grid/MemoryGrid.h"
#include "evaluate/text/NumberText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A grid's size and texts, row by row: what a test puts into a grid and expects of it.
struct Grid {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::vector<std::string> texts;
    bool operator==(const Grid&) const = default;
};

// Rows apart by '|', cells by blanks; "_" is an empty cell: G("1 2 | _ 4") is 2 x 2 with cell
// (1, 0) empty. A cell that holds blanks needs Grid{rows, cols, {...}}. Throws
// std::invalid_argument when the rows differ in length.
Grid G(std::string_view literal);

// rows x cols cells that all hold text; empty cells by default.
Grid Filled(std::int32_t rows, std::int32_t cols, const std::string& text = {});

// The texts the calculator writes for the elements of m.
Grid GridOf(const DoubleMatrix& m, const NumberFormat& format = {});

// The look of a grid: the alignment and width of each column, the height of each row.
struct GridLook {
    std::vector<std::int16_t> alignments;
    std::vector<std::int32_t> widths;
    std::vector<std::int32_t> heights;
    bool operator==(const GridLook&) const = default;
};

// Everything of a grid an operation can change: size, texts and look.
struct GridState {
    Grid grid;
    GridLook look;
    bool operator==(const GridState&) const = default;
};

Grid CellsOf(const MemoryGrid& grid);
GridState StateOf(const MemoryGrid& grid);

// A result grid holds these texts, every column aligned 0 and 560 twips wide, every row 280
// twips high.
GridState AsResult(const Grid& grid);

// Sizes the grid and sets every text; its look stays.
void Load(MemoryGrid& grid, const Grid& cells);
// Sizes the grid, sets every text and gives every column and row its look.
void Load(MemoryGrid& grid, const GridState& state);

// "2x2: 1 2 | _ 4" (a cell with blanks in quotes), for test diagnostics; long grids are cut.
std::string Describe(const Grid& grid);
// "2x2: 1 2 | _ 4; alignment 0, width 560, height 280", each list in full where it varies.
std::string Describe(const GridState& state);
