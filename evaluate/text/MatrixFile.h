#pragma once

#include "evaluate/text/CellBlock.h"
#include "evaluate/text/NumberText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

// The forms a grid is saved in.
enum class FileKind {
    Csv,          // "," between cells, "." decimals
    Tsv,          // Tab between cells, "." decimals
    MatrixMarket, // a dense real array, column by column
    CsvSemicolon, // ";" between cells, "," decimals: what comma locales' spreadsheets read
};

// The most cells a coordinate file may fill: its unlisted zeros cost memory it does not hold.
inline constexpr std::int64_t kMostFilledCells = std::int64_t{1} << 24;

// Reads the contents of a matrix file. A Matrix Market file (its first line begins with
// "%%MatrixMarket", or its name ends in .mtx) is read as an array or a coordinate matrix; any
// other file as delimited text by ReadDelimitedBlock, its separator and decimal mark those that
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

// The form a name is saved in, by its extension (.csv, .tsv or .txt, .mtx; any case); nothing
// for another extension.
std::optional<FileKind> KindOfName(std::string_view fileName);
// The name to save under: the name itself when its extension is known, else the name and .csv.
std::string SaveName(std::string_view fileName);
// The form a name chosen with a form in the save dialog is written in: the chosen form when the
// name's extension is one of its or none the forms know, else the form of the name's extension.
FileKind SaveKind(std::string_view fileName, FileKind chosen);

// The refusal of a save at an empty cell, (row, col) counted from 0.
BlockRefusal EmptyCellRefusal(std::int32_t row, std::int32_t col);
