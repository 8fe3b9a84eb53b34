/*
 * Turns the bytes of a matrix file into a block of cell texts, and a block back into file text.
 * Reading decodes the bytes, reduces console output to its rows and hands the result to the Matrix
 * Market or the delimited reader; the file name is put into their refusals last. Writing checks
 * every cell first, then copies the trimmed texts with only the decimal mark changed, so no digits
 * are lost to a conversion.
 */
#include "evaluate/text/MatrixFile.h"

#include "evaluate/Messages.h"
#include "evaluate/text/CellTexts.h"
#include "evaluate/text/ConsoleText.h"
#include "evaluate/text/DelimitedText.h"
#include "evaluate/text/MatrixMarket.h"
#include "evaluate/text/TextEncoding.h"

#include <optional>
#include <vector>

namespace {

constexpr BlockMessages kFileMessages{msg::kFileNoCells,         msg::kFileEmptyCell,
                                      msg::kFileNotNumber,       msg::kFileRagged,
                                      msg::kFileTooLarge,        msg::kFileEmptyCellAtLine,
                                      msg::kFileNotNumberAtLine, msg::kFileRaggedAtLine};

// Delimited text, with the separators its extension implies tried first.
std::variant<CellBlock, BlockRefusal>
ReadDelimited(std::string_view text, std::string_view extension, const NumberFormat& format) {
    // An extension not listed here gives no separator precedence over the others.
    const std::string_view separators = extension == "csv"   ? ",;"
                                        : extension == "tsv" ? "\t"
                                        : extension == "txt" ? "\t "
                                                             : "";
    return ReadDelimitedBlock(text, format, kFileMessages, {separators, true});
}

} // namespace

std::variant<CellBlock, BlockRefusal>
ReadMatrixFile(std::string_view contents, std::string_view fileName, const NumberFormat& format) {
    // The views below may point into these two strings, so both must live until the reading ends.
    std::string decoded, rows;
    const std::optional<std::string_view> text = TextOfBytes(contents, decoded);
    if (!text)
        return BlockRefusal{msg::FillIn(msg::kFileNotText, "{file}", fileName)};
    contents = ConsoleRows(*text, format, rows);
    // The byte-order mark has to go before the banner test, which compares the very first bytes.
    if (contents.substr(0, 3) == "\xEF\xBB\xBF")
        contents.remove_prefix(3);
    const std::string extension = ExtensionOf(fileName);
    // The banner wins over the name, so a .csv that begins with it is read as Matrix Market. An
    // .mtx without it goes the same way and is refused for its header, not tried as delimited
    // text.
    auto read = StartsWithMarketBanner(contents) || extension == "mtx"
                    ? ReadMatrixMarket(contents, format)
                    : ReadDelimited(contents, extension, format);
    if (auto* refusal = std::get_if<BlockRefusal>(&read))
        refusal->message = msg::FillIn(refusal->message, "{file}", fileName);
    return read;
}

std::variant<std::string, BlockRefusal> WriteMatrixFile(const CellBlock& block, FileKind kind,
                                                        const NumberFormat& format) {
    // Every cell is checked, row by row, before anything is written.
    std::size_t size = 64;
    for (std::int32_t r = 0; r < block.rows; ++r)
        for (std::int32_t c = 0; c < block.cols; ++c) {
            const std::string_view text = TrimBlanks(block.at(r, c));
            if (text.empty())
                return EmptyCellRefusal(r, c);
            if (!IsNumericText(text, format))
                return CellRefusal(msg::kSaveNotNumber, r, c);
            // The 1 is for the separator or line end after the cell; the initial 64 covers the
            // 41-byte banner and a size line of at most 22. Quotes are not counted, so the string
            // may still grow.
            size += text.size() + 1;
        }
    std::string out;
    out.reserve(size);
    const std::string_view separator = format.decimalSeparator;
    const char decimal = kind == FileKind::CsvSemicolon ? ',' : '.';
    const bool same = separator.size() == 1 && separator[0] == decimal;
    // One column of decimal commas and no semicolon would read as two columns split at the
    // comma, so those cells are quoted there, as spreadsheets quote a cell holding a separator.
    const bool quote = kind == FileKind::CsvSemicolon && block.cols == 1;
    const auto append = [&](const std::string& cell) {
        const std::string_view text = TrimBlanks(cell);
        // With "," as the locale's separator, "3,5" saved as Csv splits at 1 and becomes "3.5".
        // When the marks agree the text is copied whole, unless quoting has to find out whether
        // the cell holds one: "7" stays bare.
        const std::size_t at = same && !quote ? std::string_view::npos : text.find(separator);
        if (at == std::string_view::npos) {
            out.append(text);
            return;
        }
        if (quote)
            out.push_back('"');
        out.append(text.substr(0, at));
        out.push_back(decimal);
        out.append(text.substr(at + separator.size()));
        if (quote)
            out.push_back('"');
    };
    if (kind == FileKind::MatrixMarket) {
        out.append("%%MatrixMarket matrix array real general\n");
        out.append(std::to_string(block.rows) + " " + std::to_string(block.cols) + "\n");
        // The cells in column order first, so that the writing reads them in sequence.
        std::vector<const std::string*> byColumn(block.texts.size());
        // With 2 rows and 3 columns, cell (0, 1) is text 1 by rows and lands at 1 * 2 + 0 = 2 by
        // columns.
        ByTiles(block.rows, block.cols, [&](std::int64_t r, std::int64_t c) {
            byColumn[static_cast<std::size_t>(c * block.rows + r)] =
                &block.texts[static_cast<std::size_t>(r * block.cols + c)];
        });
        for (const std::string* cell : byColumn) {
            append(*cell);
            out.push_back('\n');
        }
        return out;
    }
    // MatrixMarket has returned by now, which leaves the tab to Tsv alone.
    const char apart = kind == FileKind::Csv ? ',' : kind == FileKind::CsvSemicolon ? ';' : '\t';
    for (std::int32_t r = 0; r < block.rows; ++r) {
        for (std::int32_t c = 0; c < block.cols; ++c) {
            if (c > 0)
                out.push_back(apart);
            append(block.at(r, c));
        }
        out.push_back('\n');
    }
    return out;
}

BlockRefusal EmptyCellRefusal(std::int32_t row, std::int32_t col) {
    return CellRefusal(msg::kSaveEmptyCell, row, col);
}
