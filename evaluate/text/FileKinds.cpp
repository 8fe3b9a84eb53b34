/*
 * Maps file names to the forms a grid is saved in; KindOfName, SaveName and SaveKind all rest on
 * the lower-cased extension from ExtensionOf, so case never matters.
 */
#include "evaluate/text/FileKinds.h"

#include "evaluate/text/CellTexts.h"

std::string ExtensionOf(std::string_view fileName) {
    const std::size_t folder = fileName.find_last_of("/\\");
    const std::size_t dot = fileName.rfind('.');
    // A dot before the last slash belongs to a folder, so "run.1/data" has no extension.
    if (dot == std::string_view::npos || (folder != std::string_view::npos && dot < folder))
        return {};
    return Lower(fileName.substr(dot + 1));
}

std::optional<FileKind> KindOfName(std::string_view fileName) {
    const std::string extension = ExtensionOf(fileName);
    if (extension == "csv")
        return FileKind::Csv;
    if (extension == "tsv" || extension == "txt")
        return FileKind::Tsv;
    if (extension == "mtx")
        return FileKind::MatrixMarket;
    return std::nullopt;
}

std::string SaveName(std::string_view fileName) {
    return KindOfName(fileName) ? std::string(fileName) : std::string(fileName) + ".csv";
}

FileKind SaveKind(std::string_view fileName, FileKind chosen) {
    const auto named = KindOfName(fileName);
    // Both comma and semicolon forms use .csv, so "a.csv" keeps a chosen CsvSemicolon, while
    // "a.tsv" with Csv chosen becomes Tsv.
    if (!named || *named == chosen || (*named == FileKind::Csv && chosen == FileKind::CsvSemicolon))
        return chosen;
    return *named;
}
