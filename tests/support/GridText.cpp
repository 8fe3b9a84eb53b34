/*
 * Builds grids of texts, moves them into and out of a MemoryGrid, and describes them in one line
 * for diagnostics. A Grid keeps its texts row by row in one vector; a GridState adds the
 * alignments, widths and heights. StateOf reads a MemoryGrid into a state and Load writes one
 * back, so a test can set up a grid, run an operation and compare what it left.
 */
#include "support/GridText.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace {

// A diagnostic shows this many cells at the most.
constexpr std::size_t kShownCells = 64;

// An empty text shows as "_", the way G reads it. Quotes and a written-out \t keep a text with
// blanks from looking like several cells.
std::string Shown(const std::string& text) {
    if (text.empty())
        return "_";
    if (text.find_first_of(" \t") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '\t' ? std::string("\\t") : std::string(1, c);
    return quoted + "\"";
}

template <typename T> std::string DescribeValues(const char* one, const std::vector<T>& values) {
    std::string text = one;
    if (values.empty())
        return text + " none";
    // Equal values are given once: 560 and 560 read "width 560", while 560 and 700 read "widths
    // 560 700".
    if (std::all_of(values.begin(), values.end(), [&](T v) { return v == values.front(); }))
        return text + " " + std::to_string(values.front());
    text += "s";
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (k == kShownCells)
            return text + " ...";
        text += " " + std::to_string(values[k]);
    }
    return text;
}

} // namespace

Grid G(std::string_view literal) {
    Grid grid;
    std::istringstream rows{std::string(literal)};
    std::string row;
    // An empty literal yields no row and so a 0 x 0 grid, and a '|' as the very last character
    // starts no further row.
    while (std::getline(rows, row, '|')) {
        std::istringstream cells(row);
        std::string cell;
        std::int32_t cols = 0;
        while (cells >> cell) {
            grid.texts.push_back(cell == "_" ? std::string() : cell);
            ++cols;
        }
        // The first row sets the column count; the later ones are held to it.
        if (grid.rows > 0 && cols != grid.cols)
            throw std::invalid_argument("rows of different lengths in G(\"" + std::string(literal) +
                                        "\")");
        grid.cols = cols;
        ++grid.rows;
    }
    return grid;
}

Grid Filled(std::int32_t rows, std::int32_t cols, const std::string& text) {
    return {rows, cols, std::vector<std::string>(static_cast<std::size_t>(rows) * cols, text)};
}

Grid GridOf(const DoubleMatrix& m, const NumberFormat& format) {
    Grid grid{m.rows(), m.cols(), {}};
    for (std::int32_t i = 0; i < m.rows(); ++i)
        for (std::int32_t j = 0; j < m.cols(); ++j)
            grid.texts.push_back(CellTextFromNumber(m(i, j), format));
    return grid;
}

Grid CellsOf(const MemoryGrid& grid) {
    return {grid.Rows(), grid.Cols(), grid.Texts()};
}

GridState StateOf(const MemoryGrid& grid) {
    GridState state{CellsOf(grid), {}};
    for (std::int32_t c = 0; c < grid.Cols(); ++c) {
        state.look.alignments.push_back(grid.ColAlignment(c));
        state.look.widths.push_back(grid.ColWidth(c));
    }
    for (std::int32_t r = 0; r < grid.Rows(); ++r)
        state.look.heights.push_back(grid.RowHeight(r));
    return state;
}

GridState AsResult(const Grid& grid) {
    const auto cols = static_cast<std::size_t>(grid.cols);
    const auto rows = static_cast<std::size_t>(grid.rows);
    return {grid,
            {std::vector<std::int16_t>(cols, 0), std::vector<std::int32_t>(cols, 560),
             std::vector<std::int32_t>(rows, 280)}};
}

void Load(MemoryGrid& grid, const Grid& cells) {
    grid.Fill(cells.rows, cells.cols, cells.texts);
}

void Load(MemoryGrid& grid, const GridState& state) {
    // Comes first because it gives the grid the size that the column and row numbers below refer
    // to. The lists of the look must be at least as long as the grid has columns and rows.
    Load(grid, state.grid);
    for (std::int32_t c = 0; c < state.grid.cols; ++c) {
        grid.SetColAlignment(c, state.look.alignments[static_cast<std::size_t>(c)]);
        grid.SetColWidth(c, state.look.widths[static_cast<std::size_t>(c)]);
    }
    for (std::int32_t r = 0; r < state.grid.rows; ++r)
        grid.SetRowHeight(r, state.look.heights[static_cast<std::size_t>(r)]);
}

std::string Describe(const Grid& grid) {
    std::string text = std::to_string(grid.rows) + "x" + std::to_string(grid.cols) + ":";
    for (std::size_t k = 0; k < grid.texts.size(); ++k) {
        // Reached only when there is a 65th text, so a grid of exactly 64 cells is shown whole.
        if (k == kShownCells)
            return text + " ...";
        // With two columns the bar comes before texts 2, 4 and so on; the test of cols keeps the
        // remainder from dividing by zero.
        if (k > 0 && grid.cols > 0 && k % static_cast<std::size_t>(grid.cols) == 0)
            text += " |";
        text += " " + Shown(grid.texts[k]);
    }
    return text;
}

std::string Describe(const GridState& state) {
    return Describe(state.grid) + "; " + DescribeValues("alignment", state.look.alignments) + ", " +
           DescribeValues("width", state.look.widths) + ", " +
           DescribeValues("height", state.look.heights);
}
