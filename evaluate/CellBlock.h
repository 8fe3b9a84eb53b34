#pragma once

#include "evaluate/CellGrid.h"
#include "evaluate/NumberText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A rectangular block of cell texts, as the clipboard carries it: rows x cols texts, row by row.
struct CellBlock {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::vector<std::string> texts;

    const std::string& at(std::int32_t row, std::int32_t col) const {
        return texts[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) +
                     static_cast<std::size_t>(col)];
    }
    bool operator==(const CellBlock&) const = default;
};

// Why a pasted text was refused: the message of its box (titled "Error").
struct BlockRefusal {
    std::string message;
    bool operator==(const BlockRefusal&) const = default;
};

// Reads a pasted text as a block of numbers. Lines end with LF, CRLF or CR; a last line end and
// blank lines at the end are ignored. Cells are apart by Tab when any line holds one, else by
// semicolons, else by commas when the decimal separator is ".", else by runs of blanks; blanks
// at the start or end of a line never make cells. The bracket forms [1 2; 3 4] and
// [[1, 2], [3, 4]] are read with "." decimals. When the first reading fails but the whole text
// reads as comma-separated cells with "." decimals, that reading is taken. Every cell, trimmed
// of the blanks around it, must be a number in the locale's form (a cell read with "." decimals
// gets the locale's separator in place of its "."); the block is given with the trimmed texts.
// Anything else (no cells, an empty or non-numeric cell, ragged rows, more than 32767 rows or
// columns) gives one refusal that names the first bad row and column, counted from 1.
std::variant<CellBlock, BlockRefusal> ReadCellBlock(std::string_view text,
                                                    const NumberFormat& format);

// The texts of a block's refusals, so that a block read from elsewhere than the clipboard can
// say where it came from; {row}, {col} and {cells} are filled as in the paste messages.
struct BlockMessages {
    const char* noCells;
    const char* emptyCell;
    const char* notNumber;
    const char* ragged;
    const char* tooLarge;
};

// ReadCellBlock with the given refusal texts in place of the paste messages.
std::variant<CellBlock, BlockRefusal>
ReadCellBlock(std::string_view text, const NumberFormat& format, const BlockMessages& messages);

// The texts of rows x cols cells of the grid from (top, left), exactly as the grid holds them.
CellBlock GridBlock(const CellGrid& grid, std::int32_t top, std::int32_t left, std::int32_t rows,
                    std::int32_t cols);

// The most cells a copy takes: a whole grid of 32767 x 32767 empty cells would be a gigabyte of
// separators.
inline constexpr std::int64_t kMostCopiedCells = std::int64_t{1} << 24;

// Cells joined by Tab, every row ended by a line feed: what spreadsheets paste as a block.
std::string TabText(const CellBlock& block);

// The bracket form [1 2; 3 4] with "." decimals, for a script; an empty cell is written NaN.
std::string MatrixText(const CellBlock& block, const NumberFormat& format);
