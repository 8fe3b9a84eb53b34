/*
 * Turns pasted text into a block of cells, and a block back into text. Reading lets ConsoleRows
 * rewrite a console display as Tab-separated rows, then passes the text to ReadDelimitedBlock.
 * Writing walks the cells row by row into Tab-separated lines or the bracket form.
 */
#include "evaluate/text/CellBlock.h"

#include "evaluate/Messages.h"
#include "evaluate/text/ConsoleText.h"
#include "evaluate/text/DelimitedText.h"

#include <string>
#include <string_view>

std::variant<CellBlock, BlockRefusal> ReadCellBlock(std::string_view text,
                                                    const NumberFormat& format) {
    return ReadCellBlock(text, format,
                         {msg::kBlockNoCells, msg::kBlockEmptyCell, msg::kBlockNotNumber,
                          msg::kBlockRagged, msg::kBlockTooLarge});
}

std::variant<CellBlock, BlockRefusal>
ReadCellBlock(std::string_view text, const NumberFormat& format, const BlockMessages& messages) {
    // ConsoleRows may return a view into this string, so it must live until ReadDelimitedBlock is
    // done.
    std::string rows;
    return ReadDelimitedBlock(ConsoleRows(text, format, rows), format, messages, {});
}

std::string TabText(const CellBlock& block) {
    // One extra byte per cell covers its Tab or line feed: a row of "a" and "bc" takes 2 + 3 = 5.
    std::size_t size = 0;
    for (const std::string& text : block.texts)
        size += text.size() + 1;
    std::string out;
    out.reserve(size);
    for (std::int32_t i = 0; i < block.rows; ++i) {
        for (std::int32_t j = 0; j < block.cols; ++j) {
            if (j > 0)
                out.push_back('\t');
            out.append(block.at(i, j));
        }
        out.push_back('\n');
    }
    return out;
}

std::string MatrixText(const CellBlock& block, const NumberFormat& format) {
    const std::string_view separator = format.decimalSeparator;
    std::string out = "[";
    for (std::int32_t i = 0; i < block.rows; ++i) {
        if (i > 0)
            out.append("; ");
        for (std::int32_t j = 0; j < block.cols; ++j) {
            if (j > 0)
                out.push_back(' ');
            const std::string_view cell = TrimBlanks(block.at(i, j));
            // A cell of blanks counts as empty too; NaN holds its place, so the row keeps its
            // width.
            if (cell.empty()) {
                out.append("NaN");
                continue;
            }
            // With "," as separator, 1,5 is split at index 1 and written 1.5; with "." no search
            // is needed.
            const std::size_t at = separator != "." ? cell.find(separator) : std::string_view::npos;
            if (at == std::string_view::npos) {
                out.append(cell);
                continue;
            }
            out.append(cell.substr(0, at));
            out.push_back('.');
            out.append(cell.substr(at + separator.size()));
        }
    }
    out.push_back(']');
    return out;
}
