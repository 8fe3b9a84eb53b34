#pragma once

#include "evaluate/text/NumberText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The most rows or columns a block holds: as many as a grid takes.
inline constexpr std::int32_t kMaxBlockCount = 32767;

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

// Reads a pasted text as a block of numbers. Lines end with LF, CRLF, CR or CR CR LF; blank lines
// at the start and end and lines beginning with "#" or "%" are no rows. The bracket forms
// [1 2; 3 4] and [[1, 2], [3, 4]] are read with "." decimals. Otherwise the separator (Tab,
// semicolon, comma or runs of blanks, which never split a text holding a Tab) and the decimal
// mark are the first pair that reads every row as the same number of numbers: Tab before
// semicolons, and commas before blanks in a "." locale and after them in a "," locale; the
// locale's mark before the other, but "." first between commas, where a decimal comma stands
// only in quotes. A paste takes the other mark only between commas or as "," between
// semicolons. A cell may be in double quotes ("" inside), group its digits by threes with the
// mark that is not the decimal one or a thin or no-break space, and begin with the minus sign
// U+2212. Between commas or semicolons, empty cells right of the first row's last number and
// rows of empty cells are none. A run of lines of names before the first numeric line is a
// header, skipped; a header whose first field is empty says the first column holds row labels,
// skipped too. Every cell is given in the locale's plain form. Anything else (no cells, an
// empty or non-numeric cell, ragged rows, more than 32767 rows or columns) gives one refusal,
// as the first pair tried finds it, naming the first bad row and column of the data from 1.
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
    // The same refusals with the {line} of the text they are met on, for a file.
    const char* emptyCellAtLine = nullptr;
    const char* notNumberAtLine = nullptr;
    const char* raggedAtLine = nullptr;
};

// ReadCellBlock with the given refusal texts in place of the paste messages.
std::variant<CellBlock, BlockRefusal>
ReadCellBlock(std::string_view text, const NumberFormat& format, const BlockMessages& messages);

// The most cells a copy takes: a whole grid of 32767 x 32767 empty cells would be a gigabyte of
// separators.
inline constexpr std::int64_t kMostCopiedCells = std::int64_t{1} << 24;

// Cells joined by Tab, every row ended by a line feed: what spreadsheets paste as a block.
std::string TabText(const CellBlock& block);

// The bracket form [1 2; 3 4] with "." decimals, for a script; an empty cell is written NaN.
std::string MatrixText(const CellBlock& block, const NumberFormat& format);
