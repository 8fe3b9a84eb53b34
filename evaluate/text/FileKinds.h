#pragma once

#include <optional>
#include <string>
#include <string_view>

// The forms a grid is saved in.
enum class FileKind {
    Csv,          // "," between cells, "." decimals
    Tsv,          // Tab between cells, "." decimals
    MatrixMarket, // a dense real array, column by column
    CsvSemicolon, // ";" between cells, "," decimals: what comma locales' spreadsheets read
};

// The extension of a file name in lower case, without its dot; empty when the name has none.
std::string ExtensionOf(std::string_view fileName);

// The form a name is saved in, by its extension (.csv, .tsv or .txt, .mtx; any case); nothing
// for another extension.
std::optional<FileKind> KindOfName(std::string_view fileName);
// The name to save under: the name itself when its extension is known, else the name and .csv.
std::string SaveName(std::string_view fileName);
// The form a name chosen with a form in the save dialog is written in: the chosen form when the
// name's extension is one of its or none the forms know, else the form of the name's extension.
FileKind SaveKind(std::string_view fileName, FileKind chosen);
