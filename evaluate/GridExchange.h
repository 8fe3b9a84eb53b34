#pragma once

#include "evaluate/DoubleMatrix.h"
#include "evaluate/MessageSink.h"
#include "evaluate/grid/CellGrid.h"
#include "evaluate/grid/MemoryGrid.h"
#include "evaluate/text/NumberText.h"
#include "evaluate/work/ShareWork.h"

#include <cstdint>
#include <optional>
#include <string>

// Column alignment, column width and row height of every formatted grid.
inline constexpr std::int16_t kCellAlignment = 0;
inline constexpr std::int32_t kCellWidth = 560;
inline constexpr std::int32_t kCellHeight = 280;

enum class ReadForm {
    Checking, // stops with a box at the first empty cell
    Plain,    // no test for empty cells
};

// The error box: the message, the title "Error" and one OK button.
void ShowErrorBox(MessageSink& messages, const std::string& message);

// Reads the grid row by row into a matrix of its size. Stops with a box, and gives nothing, at
// the first cell whose text does not read as a number (in the checking form an empty cell is
// one), or when the grid has no cells or more than 32767 rows or columns. keepGoing, when
// given, hears the share read about every 50 ms; when it answers false nothing is given and
// no box is shown.
std::optional<DoubleMatrix> ReadGridMatrix(const CellGrid& grid, ReadForm form,
                                           MessageSink& messages, const NumberFormat& format,
                                           const kernel::KeepGoing& keepGoing = {});

// Columns 0 to columns - 1 left-top aligned and 560 twips wide.
void FormatColumns(CellGrid& grid, std::int32_t columns);
// Rows 0 to rows - 1 280 twips high.
void FormatRows(CellGrid& grid, std::int32_t rows);
// The columns, then the rows.
void FormatGrid(CellGrid& grid, std::int32_t columns, std::int32_t rows);

// The texts and formats that WriteGridMatrix gives a grid, built in contents (an empty store
// from the grid's NewContents) apart from the grid. keepGoing, when given, hears the share
// done about every 50 ms; nothing is given when it answers false.
std::optional<MemoryGrid> FormatMatrix(MemoryGrid contents, const DoubleMatrix& matrix,
                                       const NumberFormat& format,
                                       const kernel::KeepGoing& keepGoing = {});

// Sizes the grid to the matrix, formats it and writes every element as text, as one change.
void WriteGridMatrix(CellGrid& grid, const DoubleMatrix& matrix, const NumberFormat& format);

// True when every element is a finite double.
bool AllFinite(const DoubleMatrix& matrix);
