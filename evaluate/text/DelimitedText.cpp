#include "evaluate/text/DelimitedText.h"

#include "evaluate/Messages.h"
#include "evaluate/text/CellTexts.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool IsBlankLine(std::string_view line) {
    return TrimBlanks(line).empty();
}

// The refusal of a row of another width than the first: {row} counted from 1, its {cells} and
// the first row's {cols}.
BlockRefusal RaggedRefusal(std::string message, std::size_t row, std::size_t cells,
                           std::size_t cols) {
    return {msg::FillIn(
        msg::FillIn(msg::FillIn(std::move(message), "{row}", static_cast<std::int64_t>(row) + 1),
                    "{cells}", static_cast<std::int64_t>(cells)),
        "{cols}", static_cast<std::int64_t>(cols))};
}

// A line of a text and its number in the text, counted from 1.
struct Line {
    std::string_view text;
    std::int64_t number;
};

bool IsComment(std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    return !trimmed.empty() && (trimmed.front() == '#' || trimmed.front() == '%');
}

// The lines of a text ended by LF, CRLF, CR or CR CR LF (a csv writer's CRLF through a text-mode
// stream), without comments and the blank lines at its start and end. A line end between double
// quotes is part of its cell (a name written on two lines), unless no quote follows to close it;
// such a line is numbered by the line of the file it starts on.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    std::int64_t number = 1;
    std::int64_t starts = 1;
    bool quoted = false;
    const std::size_t lastQuote = text.rfind('"');
    const bool quotes = lastQuote != std::string_view::npos;
    const auto add = [&](std::string_view line) {
        if (!IsComment(line))
            lines.push_back({line, starts});
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Quotes in a comment open no cell.
        if (quotes && text[i] == '"' && !IsComment(text.substr(start, i - start)))
            quoted = !quoted;
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        const std::size_t end = i;
        if (text[i] == '\r' && text.substr(i, 3) == "\r\r\n")
            i += 2;
        else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        ++number;
        if (quoted && i < lastQuote)
            continue;
        add(text.substr(start, end - start));
        quoted = false;
        starts = number;
        start = i + 1;
    }
    if (start < text.size())
        add(text.substr(start));
    const auto blank = [](const Line& line) { return IsBlankLine(line.text); };
    const auto first = std::find_if_not(lines.begin(), lines.end(), blank);
    const auto last = std::find_if_not(lines.rbegin(), lines.rend(), blank).base();
    return first < last ? std::vector<Line>(first, last) : std::vector<Line>();
}

// A block as split, before its cells are checked.
using Rows = std::vector<std::vector<std::string_view>>;

// The inside of a cell in double quotes; a cell with "" inside keeps it, and is no number.
std::string_view Unquoted(std::string_view cell) {
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        return TrimBlanks(cell.substr(1, cell.size() - 2));
    return cell;
}

// Cells apart by one separator character, which a cell in double quotes may hold; each cell is
// trimmed and taken out of its quotes.
void SplitBy(std::string_view line, char separator, std::vector<std::string_view>& cells) {
    cells.clear();
    const bool quoted = line.find('"') != std::string_view::npos;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = start;
        if (quoted) {
            // A separator between quotes is part of the cell; "" inside quotes stays in it.
            bool inside = false;
            while (at < line.size() && (inside || line[at] != separator)) {
                if (line[at] == '"')
                    inside = !inside;
                ++at;
            }
            if (at == line.size())
                at = std::string_view::npos;
        } else {
            at = line.find(separator, start);
        }
        cells.push_back(Unquoted(
            TrimBlanks(line.substr(start, at == std::string_view::npos ? at : at - start))));
        if (at == std::string_view::npos)
            return;
        start = at + 1;
    }
}

// Cells apart by runs of the given characters; runs at either end make no cells.
std::vector<std::string_view> SplitByRuns(std::string_view line, std::string_view apart) {
    std::vector<std::string_view> cells;
    std::size_t i = 0;
    while (i < line.size()) {
        i = line.find_first_not_of(apart, i);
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
        if (inner[i] != '[')
            return std::nullopt;
        const std::size_t end = inner.find(']', i + 1);
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view row = inner.substr(i + 1, end - i - 1);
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
    if (inner.find_first_of("[]") != std::string_view::npos)
        return std::nullopt;
    return SplitFlatBrackets(inner);
}

// Checks the split rows cell by cell, in reading order, and gives the block or the first fault.
std::variant<CellBlock, BlockRefusal> Check(const Rows& rows, bool pointDecimals,
                                            const NumberFormat& format,
                                            const BlockMessages& messages) {
    if (rows.empty() || rows.front().empty())
        return BlockRefusal{messages.noCells};
    const std::size_t cols = rows.front().size();
    if (rows.size() > static_cast<std::size_t>(kMaxBlockCount) ||
        cols > static_cast<std::size_t>(kMaxBlockCount))
        return BlockRefusal{messages.tooLarge};
    const NumberFormat readAs = pointDecimals ? NumberFormat{"."} : format;
    CellBlock block;
    block.rows = static_cast<std::int32_t>(rows.size());
    block.cols = static_cast<std::int32_t>(cols);
    block.texts.reserve(rows.size() * cols);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        const std::size_t shared = std::min(row.size(), cols);
        for (std::size_t c = 0; c < shared; ++c) {
            const std::string_view cell = row[c];
            if (cell.empty())
                return CellRefusal(messages.emptyCell, static_cast<std::int64_t>(r),
                                   static_cast<std::int64_t>(c));
            if (!IsNumericText(cell, readAs))
                return CellRefusal(messages.notNumber, static_cast<std::int64_t>(r),
                                   static_cast<std::int64_t>(c));
            block.texts.push_back(pointDecimals ? InLocale(cell, format) : std::string(cell));
        }
        if (row.size() != cols)
            return RaggedRefusal(messages.ragged, r, row.size(), cols);
    }
    return block;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr std::size_t kProbedLines = 16;

constexpr std::string_view kMinusSign = "\xE2\x88\x92";

// One way of reading a delimited text: its separator, its decimal mark and the mark of its
// thousands.
struct Reading {
    char separator;
    char decimal;
    char group;
    NumberFormat plain;
};

// The mark grouping digits at the start of s under the reading, or nothing.
std::string_view GroupMark(std::string_view s, const Reading& reading) {
    if (reading.group != 0 && !s.empty() && s.front() == reading.group)
        return s.substr(0, 1);
    for (const std::string_view space :
         {std::string_view("\xE2\x80\x89"), std::string_view("\xE2\x80\xAF"),
          std::string_view("\xC2\xA0")})
        if (s.substr(0, space.size()) == space)
            return space;
    return {};
}

void ToLocale(std::string_view text, const Reading& reading, const NumberFormat& format,
              std::string& out) {
    out.clear();
    AppendInLocale(text, reading.decimal, format, out);
}

// Gives the cell in the locale's plain form when it is a number in the reading's form: plainly,
// or with its digits grouped by threes, or with the minus sign U+2212.
bool Normalize(std::string_view cell, const Reading& reading, const NumberFormat& format,
               std::string& out) {
    if (IsNumericText(cell, reading.plain)) {
        ToLocale(cell, reading, format, out);
        return true;
    }
    std::string plain;
    std::size_t i = 0;
    if (cell.substr(0, kMinusSign.size()) == kMinusSign) {
        plain.push_back('-');
        i = kMinusSign.size();
    } else if (!cell.empty() && (cell.front() == '+' || cell.front() == '-')) {
        plain.push_back(cell.front());
        i = 1;
    }
    std::size_t run = 0;
    bool grouped = false;
    std::string_view mark;
    while (i < cell.size() && IsDigit(cell[i])) {
        plain.push_back(cell[i++]);
        ++run;
        const std::string_view next = GroupMark(cell.substr(i), reading);
        if (next.empty())
            continue;
        // Every group after the first holds three digits, and one mark groups them all.
        if (grouped ? run != 3 || next != mark : run > 3)
            return false;
        grouped = true;
        mark = next;
        run = 0;
        i += next.size();
    }
    if (grouped && run != 3)
        return false;
    while (i < cell.size()) {
        if (cell.substr(i, kMinusSign.size()) == kMinusSign) {
            plain.push_back('-');
            i += kMinusSign.size();
        } else {
            plain.push_back(cell[i++]);
        }
    }
    if (!IsNumericText(plain, reading.plain))
        return false;
    ToLocale(plain, reading, format, out);
    return true;
}

// A line of names holds letters, an exponent's e aside.
bool HoldsNames(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        const char lower = static_cast<char>(c | 0x20);
        return lower >= 'a' && lower <= 'z' && lower != 'e';
    });
}

// Reads the lines in one way; a refusal names the first fault in reading order. dataFound tells
// whether a line after any header was numeric, so that the fault lies in data.
std::variant<CellBlock, BlockRefusal> ReadAs(std::span<const Line> lines, const Reading& reading,
                                             const NumberFormat& format,
                                             const BlockMessages& messages,
                                             const DelimitedSource& source, bool& dataFound) {
    Rows rows;
    rows.reserve(lines.size());
    std::vector<std::string_view> cells;
    std::size_t listed = 0;
    const bool trailingEmpties = reading.separator == ',' || reading.separator == ';';
    for (const Line& line : lines) {
        if (IsBlankLine(line.text)) {
            rows.emplace_back();
            continue;
        }
        if (reading.separator == ' ') {
            cells = SplitByRuns(line.text, " \t");
            for (std::string_view& cell : cells)
                cell = Unquoted(cell);
        } else {
            SplitBy(line.text, reading.separator, cells);
        }
        // A row of empty cells alone is what a spreadsheet writes below its data: no row.
        if (trailingEmpties && std::all_of(cells.begin(), cells.end(),
                                           [](std::string_view cell) { return cell.empty(); }))
            cells.clear();
        rows.emplace_back(cells.begin(), cells.end());
        listed += cells.size();
    }
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();

    // The cells of a row without the empty ones a spreadsheet writes right of its data.
    const auto filled = [&](const std::vector<std::string_view>& row) {
        std::size_t size = row.size();
        if (trailingEmpties)
            while (size > 0 && row[size - 1].empty())
                --size;
        return size;
    };
    std::string scratch;
    const auto numeric = [&](const std::vector<std::string_view>& row, std::size_t from) {
        const auto end = row.begin() + static_cast<std::ptrdiff_t>(filled(row));
        return filled(row) > from &&
               std::all_of(row.begin() + static_cast<std::ptrdiff_t>(from), end,
                           [&](std::string_view cell) {
                               return !cell.empty() && Normalize(cell, reading, format, scratch);
                           });
    };
    // A run of header lines before the first numeric one: names and no numbers, or an empty
    // first name, which marks row labels. A line with a number in it is data gone wrong.
    std::size_t first = 0;
    bool labels = false;
    while (first < rows.size()) {
        const auto& row = rows[first];
        if (!row.empty()) {
            const bool names =
                HoldsNames(lines[first].text) &&
                std::none_of(row.begin(), row.end(), [&](std::string_view cell) {
                    return !cell.empty() && Normalize(cell, reading, format, scratch);
                });
            if (numeric(row, labels ? 1 : 0) || !(row.front().empty() || names))
                break;
            labels = row.front().empty();
        }
        ++first;
    }
    dataFound = first < rows.size();
    if (!dataFound) {
        first = 0;
        labels = false;
    }

    const auto refusal = [&](const char* plain, const char* atLine, std::int64_t line) {
        const bool withLine = source.file && atLine != nullptr;
        return msg::FillIn(withLine ? atLine : plain, "{line}", line);
    };
    CellBlock block;
    std::size_t cols = 0;
    std::size_t count = 0;
    for (std::size_t k = first; k < rows.size(); ++k) {
        const auto& row = rows[k];
        const std::int64_t line = lines[k].number;
        // A blank line between rows is no data, in a file and a paste alike.
        if (row.empty())
            continue;
        const std::size_t skip = labels && !row.empty() ? 1 : 0;
        const std::size_t data = filled(row) - std::min(skip, filled(row));
        if (count == 0)
            cols = data;
        // Empty cells within the width of the data are cells; only those beyond it are none.
        const std::size_t size = std::max(data, std::min(row.size() - skip, cols));
        if (count == 0) {
            if (cols == 0)
                return BlockRefusal{messages.noCells};
            if (cols > static_cast<std::size_t>(kMaxBlockCount))
                return BlockRefusal{messages.tooLarge};
            // Never more than the cells the text lists, however long its first row.
            block.texts.reserve(std::min((rows.size() - k) * cols, listed));
        }
        if (count == static_cast<std::size_t>(kMaxBlockCount))
            return BlockRefusal{messages.tooLarge};
        const std::size_t shared = std::min(size, cols);
        for (std::size_t c = 0; c < shared; ++c) {
            const std::string_view cell = row[skip + c];
            if (cell.empty())
                return CellRefusal(refusal(messages.emptyCell, messages.emptyCellAtLine, line),
                                   static_cast<std::int64_t>(count), static_cast<std::int64_t>(c));
            block.texts.emplace_back();
            if (!Normalize(cell, reading, format, block.texts.back()))
                return CellRefusal(refusal(messages.notNumber, messages.notNumberAtLine, line),
                                   static_cast<std::int64_t>(count), static_cast<std::int64_t>(c));
        }
        if (size != cols)
            return RaggedRefusal(refusal(messages.ragged, messages.raggedAtLine, line), count, size,
                                 cols);
        ++count;
    }
    if (count == 0)
        return BlockRefusal{messages.noCells};
    block.rows = static_cast<std::int32_t>(count);
    block.cols = static_cast<std::int32_t>(cols);
    return block;
}

} // namespace

std::variant<CellBlock, BlockRefusal> ReadDelimitedBlock(std::string_view text,
                                                         const NumberFormat& format,
                                                         const BlockMessages& messages,
                                                         const DelimitedSource& source) {
    // A byte-order mark is no cell.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    if (const auto rows = SplitBrackets(text))
        return Check(*rows, true, format, messages);

    const std::vector<Line> lines = SplitLines(text);
    if (lines.empty())
        return BlockRefusal{messages.noCells};
    const char locale = format.decimalSeparator == "," ? ',' : '.';
    std::string order(source.separators);
    for (const char c : locale == '.' ? std::string_view("\t;, ") : std::string_view("\t; ,"))
        if (order.find(c) == std::string::npos)
            order.push_back(c);
    const auto holds = [&](char c) {
        return std::any_of(lines.begin(), lines.end(), [c](const Line& line) {
            return line.text.find(c) != std::string_view::npos;
        });
    };
    // Runs of blanks would read a Tab between two empty cells as one separator.
    const bool tabs = holds('\t');
    const auto present = [&](char c) { return c == ' ' ? !tabs : holds(c); };
    // The separators a file's extension names are the only ones tried when the text holds one.
    if (std::any_of(source.separators.begin(), source.separators.end(), present))
        order.resize(source.separators.size());
    // The first way that reads the whole text wins; when none does, the first way tried says why.
    std::optional<std::variant<CellBlock, BlockRefusal>> first;
    for (const char separator : order) {
        if (!present(separator))
            continue;
        // Between commas a cell outside quotes has "." decimals, whatever the locale.
        const char mark = separator == ',' ? '.' : locale;
        for (const char decimal : {mark, mark == '.' ? ',' : '.'}) {
            // A paste takes the other mark only where its separator implies it. Between commas
            // a decimal comma can only stand in quotes, as spreadsheets of comma locales write.
            const bool allowed = decimal == locale || source.file || separator == ',' ||
                                 (separator == ';' && decimal == ',');
            if ((decimal == separator && separator != ',') || !allowed)
                continue;
            const char group = decimal == '.' ? ',' : '.';
            const Reading reading{separator, decimal, group, NumberFormat{std::string(1, decimal)}};
            // A fault in the data of the first lines is the fault of the whole text: a way that
            // cannot be is refused without splitting a large text.
            bool dataFound = false;
            if (lines.size() > kProbedLines) {
                auto probe = ReadAs(std::span(lines).first(kProbedLines), reading, format, messages,
                                    source, dataFound);
                if (dataFound && std::holds_alternative<BlockRefusal>(probe)) {
                    if (!first)
                        first = std::move(probe);
                    continue;
                }
            }
            auto read = ReadAs(lines, reading, format, messages, source, dataFound);
            if (std::holds_alternative<CellBlock>(read))
                return read;
            if (!first)
                first = std::move(read);
        }
    }
    return std::move(*first);
}
