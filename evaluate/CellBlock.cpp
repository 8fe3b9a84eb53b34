/*
 * Turns text into blocks of cells, and grid cells back into text. A text is split into views of
 * its rows and cells, by brackets or by one separator for the whole text; Check then copies the
 * accepted cells into a block or stops at the first fault. The views point into the caller's text,
 * which must outlive the read but not the block. In the other direction GridBlock copies a
 * rectangle of a grid, and TabText and MatrixText write a block as tabbed lines or as one
 * bracketed matrix.
 */
#include "evaluate/CellBlock.h"

#include "evaluate/GridExchange.h"
#include "evaluate/Messages.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool IsBlankLine(std::string_view line) {
    return TrimBlanks(line).empty();
}

// Takes row and col counted from 0 and names them from 1 in the message: the first cell of the
// second row, (1, 0), is reported as row 2, column 1.
BlockRefusal CellRefusal(const char* message, std::size_t row, std::size_t col) {
    return {msg::FillIn(msg::FillIn(message, "{row}", static_cast<std::int64_t>(row) + 1), "{col}",
                        static_cast<std::int64_t>(col) + 1)};
}

// The lines of a text ended by LF, CRLF or CR, without the blank lines at its start and end.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // Blank lines between others stay, so the row numbers in messages keep step with the text;
    // such a line is later refused, for its missing cells or its one empty cell.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        // CRLF is passed as one line end; taken as two, it would put a blank line after each row.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without a line end still counts, while a text that ends in one gets no extra
    // line.
    if (start < text.size())
        lines.push_back(text.substr(start));
    // If every line is blank, first lands at the end and last at the beginning; the comparison
    // below then gives no lines instead of a reversed range.
    const auto first = std::find_if_not(lines.begin(), lines.end(), IsBlankLine);
    const auto last = std::find_if_not(lines.rbegin(), lines.rend(), IsBlankLine).base();
    return first < last ? std::vector<std::string_view>(first, last)
                        : std::vector<std::string_view>();
}

// A block as split, before its cells are checked.
using Rows = std::vector<std::vector<std::string_view>>;

// Cells apart by one separator character; each cell is trimmed.
std::vector<std::string_view> SplitBy(std::string_view line, char separator) {
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(separator, start);
        // Empty cells are kept, for Check to report at their place: "1;;2" gives three cells, and
        // a line without the separator gives one.
        cells.push_back(
            TrimBlanks(line.substr(start, at == std::string_view::npos ? at : at - start)));
        if (at == std::string_view::npos)
            return cells;
        start = at + 1;
    }
}

// Cells apart by runs of the given characters; runs at either end make no cells.
std::vector<std::string_view> SplitByRuns(std::string_view line, std::string_view apart) {
    std::vector<std::string_view> cells;
    std::size_t i = 0;
    while (i < line.size()) {
        i = line.find_first_not_of(apart, i);
        // Only separators were left, so a run at the end adds no cell.
        if (i == std::string_view::npos)
            break;
        std::size_t end = line.find_first_of(apart, i);
        if (end == std::string_view::npos)
            end = line.size();
        cells.push_back(line.substr(i, end - i));
        i = end;
    }
    return cells;
}

// A space as separator stands for runs of blanks and tabs; another character separates cells each
// time it occurs.
Rows SplitRows(const std::vector<std::string_view>& lines, char separator) {
    Rows rows;
    rows.reserve(lines.size());
    for (std::string_view line : lines)
        rows.push_back(separator == ' ' ? SplitByRuns(line, " \t") : SplitBy(line, separator));
    return rows;
}

// Line ends belong here too, so an inner row of the nested form may run over several lines.
constexpr std::string_view kBracketApart = " \t,\r\n";

// [1 2; 3 4]: rows apart by semicolons or line ends, cells by blanks or commas.
Rows SplitFlatBrackets(std::string_view inner) {
    Rows rows;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = inner.find_first_of(";\r\n", start);
        const std::string_view row =
            inner.substr(start, at == std::string_view::npos ? at : at - start);
        if (!IsBlankLine(row) || at != std::string_view::npos)
            rows.push_back(SplitByRuns(row, kBracketApart));
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
    // A separator after the last row, or line ends around the rows, make no rows.
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    // If no row has a cell, nothing is left, and Check answers that there are no cells.
    rows.erase(rows.begin(), std::find_if(rows.begin(), rows.end(),
                                          [](const auto& row) { return !row.empty(); }));
    return rows;
}

// [[1, 2], [3, 4]]: a row in each inner pair of brackets, cells apart by blanks or commas.
std::optional<Rows> SplitNestedBrackets(std::string_view inner) {
    Rows rows;
    std::size_t i = 0;
    for (;;) {
        i = inner.find_first_not_of(kBracketApart, i);
        if (i == std::string_view::npos)
            return rows;
        // Anything but an opening bracket between rows, a semicolon for instance, means that this
        // is not the nested form.
        if (inner[i] != '[')
            return std::nullopt;
        const std::size_t end = inner.find(']', i + 1);
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view row = inner.substr(i + 1, end - i - 1);
        // The row ends at the first closing bracket, so deeper nesting shows up as an opening one
        // inside it: "[[[1]]]" gives the row "[1" and is turned down.
        if (row.find('[') != std::string_view::npos)
            return std::nullopt;
        rows.push_back(SplitByRuns(row, kBracketApart));
        i = end + 1;
    }
}

// The rows of a text in one of the bracket forms; nothing for any other text.
std::optional<Rows> SplitBrackets(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBracketApart);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kBracketApart) - first + 1);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        return std::nullopt;
    const std::string_view inner = text.substr(1, text.size() - 2);
    const std::size_t start = inner.find_first_not_of(kBracketApart);
    if (start != std::string_view::npos && inner[start] == '[')
        return SplitNestedBrackets(inner);
    // Brackets further in, as in "[1] [2]", are not this form, and the text goes on to be read by
    // lines.
    if (inner.find_first_of("[]") != std::string_view::npos)
        return std::nullopt;
    return SplitFlatBrackets(inner);
}

// The cell as stored: read with "." decimals, it takes the locale's separator in place of ".".
std::string InLocale(std::string_view cell, bool pointDecimals, const NumberFormat& format) {
    std::string text(cell);
    if (pointDecimals && format.decimalSeparator != ".") {
        const std::size_t at = text.find('.');
        if (at != std::string::npos)
            text.replace(at, 1, format.decimalSeparator);
    }
    return text;
}

// Checks the split rows cell by cell, in reading order, and gives the block or the first fault.
std::variant<CellBlock, BlockRefusal> Check(const Rows& rows, bool pointDecimals,
                                            const NumberFormat& format,
                                            const BlockMessages& messages) {
    // The first row sets the width of the block, so it must have a cell.
    if (rows.empty() || rows.front().empty())
        return BlockRefusal{messages.noCells};
    const std::size_t cols = rows.front().size();
    // Checked before the counts are narrowed to 32 bits and memory is reserved for the cells.
    if (rows.size() > static_cast<std::size_t>(kMaxGridCount) ||
        cols > static_cast<std::size_t>(kMaxGridCount))
        return BlockRefusal{messages.tooLarge};
    const NumberFormat readAs = pointDecimals ? NumberFormat{"."} : format;
    CellBlock block;
    block.rows = static_cast<std::int32_t>(rows.size());
    block.cols = static_cast<std::int32_t>(cols);
    block.texts.reserve(rows.size() * cols);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        // Only cells within the width are checked here, so a bad one is reported before the row's
        // wrong length. With a width of 2, a second row "x" is refused for its cell, not for being
        // short.
        const std::size_t shared = std::min(row.size(), cols);
        for (std::size_t c = 0; c < shared; ++c) {
            const std::string_view cell = row[c];
            if (cell.empty())
                return CellRefusal(messages.emptyCell, r, c);
            if (!IsNumericText(cell, readAs))
                return CellRefusal(messages.notNumber, r, c);
            block.texts.push_back(InLocale(cell, pointDecimals, format));
        }
        if (row.size() != cols)
            return BlockRefusal{msg::FillIn(
                msg::FillIn(msg::FillIn(messages.ragged, "{row}", static_cast<std::int64_t>(r) + 1),
                            "{cells}", static_cast<std::int64_t>(row.size())),
                "{cols}", static_cast<std::int64_t>(cols))};
    }
    return block;
}

} // namespace

// The messages are matched to BlockMessages by position, so their order matters.
std::variant<CellBlock, BlockRefusal> ReadCellBlock(std::string_view text,
                                                    const NumberFormat& format) {
    return ReadCellBlock(text, format,
                         {msg::kBlockNoCells, msg::kBlockEmptyCell, msg::kBlockNotNumber,
                          msg::kBlockRagged, msg::kBlockTooLarge});
}

std::variant<CellBlock, BlockRefusal>
ReadCellBlock(std::string_view text, const NumberFormat& format, const BlockMessages& messages) {
    // A byte-order mark is no cell.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Bracketed text is read with "." decimals in any locale, and a refusal of it is final: it is
    // not tried again as lines.
    if (const auto rows = SplitBrackets(text))
        return Check(*rows, true, format, messages);

    const std::vector<std::string_view> lines = SplitLines(text);
    const auto anyLineHolds = [&](char c) {
        return std::any_of(lines.begin(), lines.end(), [c](std::string_view line) {
            return line.find(c) != std::string_view::npos;
        });
    };
    const bool pointLocale = format.decimalSeparator == ".";
    // One separator serves all lines, the first found of tab, semicolon and comma, else blanks.
    // The comma counts only where decimals use ".", since elsewhere it may be part of a number.
    char separator = ' ';
    if (anyLineHolds('\t'))
        separator = '\t';
    else if (anyLineHolds(';'))
        separator = ';';
    else if (pointLocale && anyLineHolds(','))
        separator = ',';
    auto result = Check(SplitRows(lines, separator), false, format, messages);
    // With "." decimals and commas the second reading would repeat the first, so its answer
    // stands.
    if (std::holds_alternative<CellBlock>(result) || (pointLocale && separator == ','))
        return result;
    // A text written with "." decimals and commas between cells, as another locale writes it.
    auto commas = Check(SplitRows(lines, ','), true, format, messages);
    // With "," as decimal separator, "1.5,2.5" is no single number but reads here as two cells,
    // stored as "1,5" and "2,5". If this fails too, the first refusal is returned, which speaks of
    // the format's own reading.
    return std::holds_alternative<CellBlock>(commas) ? commas : result;
}

CellBlock GridBlock(const CellGrid& grid, std::int32_t top, std::int32_t left, std::int32_t rows,
                    std::int32_t cols) {
    CellBlock block{rows, cols, {}};
    // The block keeps the counts it was given but holds no texts.
    if (rows <= 0 || cols <= 0)
        return block;
    // Cells outside the grid stay empty; the others are copied from the row's own texts.
    block.texts.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (std::int32_t i = 0; i < rows; ++i) {
        std::string* texts = block.texts.data() + static_cast<std::size_t>(i) * cols;
        grid.VisitRowTexts(top + i, left, cols, [&](std::int32_t c, std::string_view text) {
            // The column c is the grid's, so left is taken off: with left 3, column 5 goes to
            // texts[2].
            texts[c - left].assign(text);
            return true;
        });
    }
    return block;
}

std::string TabText(const CellBlock& block) {
    // Exact, since one tab or line end follows each cell: four texts of one character in a 2 x 2
    // block need 8 bytes.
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

// Writes "." decimals whatever the format, as the bracket reading expects them. With "," decimals,
// the rows "1,5", "" and "3", "4" give "[1.5 NaN; 3 4]".
std::string MatrixText(const CellBlock& block, const NumberFormat& format) {
    const std::string_view separator = format.decimalSeparator;
    std::string out = "[";
    for (std::int32_t i = 0; i < block.rows; ++i) {
        if (i > 0)
            out.append("; ");
        for (std::int32_t j = 0; j < block.cols; ++j) {
            if (j > 0)
                out.push_back(' ');
            std::string cell(TrimBlanks(block.at(i, j)));
            // Cells are set apart by blanks alone, so an empty one left out would shorten its row
            // and shift the cells after it.
            if (cell.empty()) {
                out.append("NaN");
                continue;
            }
            if (separator != ".") {
                const std::size_t at = cell.find(separator);
                if (at != std::string::npos)
                    cell.replace(at, separator.size(), ".");
            }
            out.append(cell);
        }
    }
    out.push_back(']');
    return out;
}
