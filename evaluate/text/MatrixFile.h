#pragma once

#include "evaluate/text/CellBlock.h"
#include "evaluate/text/FileKinds.h"
#include "evaluate/text/NumberText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// Reads the contents of a matrix file. A Matrix Market file (its first line begins with
// "%%MatrixMarket", or its name ends in .mtx) is read by ReadMatrixMarket; any other file as
// delimited text by ReadDelimitedBlock, its separator and decimal mark those that
// read every line as the same number of numbers, header and comment lines skipped. UTF-16 with
// a byte-order mark is read, console output of the numeric tools is taken as its rows, and
// other binary content is refused as not text. Cells written with "." decimals take the
// locale's separator in place of ".". Every refusal names the file as given.
std::variant<CellBlock, BlockRefusal>
ReadMatrixFile(std::string_view contents, std::string_view fileName, const NumberFormat& format);

// The file's text of a block in the given form: the trimmed texts with the form's decimals, and
// in one column of the semicolon form a cell with a decimal comma in double quotes, so that it
// is not read as two columns. An empty or non-numeric cell is refused, naming its row and column
// counted from 1.
std::variant<std::string, BlockRefusal> WriteMatrixFile(const CellBlock& block, FileKind kind,
                                                        const NumberFormat& format);

// The refusal of a save at an empty cell, (row, col) counted from 0.
BlockRefusal EmptyCellRefusal(std::int32_t row, std::int32_t col);
