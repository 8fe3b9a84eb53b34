#include "evaluate/text/ConsoleText.h"

#include "evaluate/text/CellTexts.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string_view>>;

// The lines of a text ended by LF, CRLF or CR.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    SplitAtBlanks(line, tokens);
    return tokens;
}

std::optional<std::int64_t> Count(std::string_view digits) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value < 1)
        return std::nullopt;
    return value;
}

// The count inside a label such as "[,3]" or "[3,]"; nothing for another token.
std::optional<std::int64_t> Label(std::string_view token, std::string_view open,
                                  std::string_view close) {
    if (token.size() <= open.size() + close.size() || !token.starts_with(open) ||
        !token.ends_with(close))
        return std::nullopt;
    return Count(token.substr(open.size(), token.size() - open.size() - close.size()));
}

bool StartsWithWord(std::string_view& text, std::string_view word) {
    if (!text.starts_with(word))
        return false;
    text.remove_prefix(word.size());
    return true;
}

std::string_view TrimSpace(std::string_view s) {
    constexpr std::string_view space = " \t\r\n";
    const std::size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// numpy: array([[1. , 2.5],\n       [3. , 4. ]], dtype=float32); a row may wrap over lines, and a
// one-dimensional array is one row.
std::optional<Rows> NumpyRows(std::string_view text) {
    text = TrimSpace(text);
    if (!StartsWithWord(text, "array(") && !StartsWithWord(text, "matrix("))
        return std::nullopt;
    if (!text.ends_with(")"))
        return std::nullopt;
    text.remove_suffix(1);
    const std::size_t close = text.rfind(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    // After the brackets only the array's keywords (dtype=int8) may follow.
    std::string_view after = TrimSpace(text.substr(close + 1));
    if (!after.empty() && (!StartsWithWord(after, ",") ||
                           TrimSpace(after).find_first_of("[]") != std::string_view::npos))
        return std::nullopt;
    std::string_view data = TrimSpace(text.substr(0, close + 1));
    if (!data.starts_with("[") || !data.ends_with("]"))
        return std::nullopt;
    data = TrimSpace(data.substr(1, data.size() - 2));
    const auto cells = [](std::string_view row, std::vector<std::string_view>& out) {
        if (row.find_first_of("[]") != std::string_view::npos)
            return false;
        for (std::size_t start = 0;;) {
            const std::size_t comma = row.find(',', start);
            const std::string_view cell = TrimSpace(row.substr(start, comma - start));
            if (cell.empty())
                return false;
            out.push_back(cell);
            if (comma == std::string_view::npos)
                return true;
            start = comma + 1;
        }
    };
    Rows rows;
    if (!data.starts_with("[")) {
        rows.emplace_back();
        if (!cells(data, rows.back()))
            return std::nullopt;
        return rows;
    }
    while (!data.empty()) {
        const std::size_t end = data.find(']');
        if (!data.starts_with("[") || end == std::string_view::npos)
            return std::nullopt;
        rows.emplace_back();
        if (!cells(data.substr(1, end - 1), rows.back()))
            return std::nullopt;
        data = TrimSpace(data.substr(end + 1));
        if (!data.empty() && !StartsWithWord(data, ","))
            return std::nullopt;
        data = TrimSpace(data);
    }
    return rows;
}

// The index of the first non-blank line from start; lines.size() when there is none.
std::size_t NextFilled(const std::vector<std::string_view>& lines, std::size_t start) {
    while (start < lines.size() && TrimBlanks(lines[start]).empty())
        ++start;
    return start;
}

// Octave's name line: "B =" with nothing after it.
bool IsNameLine(std::string_view line) {
    const std::vector<std::string_view> tokens = Tokens(line);
    std::string_view name = tokens.size() == 2 && tokens[1] == "=" ? tokens[0] : std::string_view();
    if (tokens.size() == 1 && tokens[0].size() > 1 && tokens[0].ends_with("="))
        name = tokens[0].substr(0, tokens[0].size() - 1);
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// "Columns 1 through 8:", "Columns 9 and 10:", "Column 11:": the first and last column.
std::optional<std::pair<std::int64_t, std::int64_t>> ColumnsLine(std::string_view line) {
    std::vector<std::string_view> tokens = Tokens(line);
    if (tokens.empty())
        return std::nullopt;
    if (tokens.back().ends_with(":"))
        tokens.back().remove_suffix(1);
    if (tokens.size() == 2 && tokens[0] == "Column")
        if (const auto only = Count(tokens[1]))
            return std::pair{*only, *only};
    if (tokens.size() != 4 || tokens[0] != "Columns" ||
        (tokens[2] != "through" && tokens[2] != "and"))
        return std::nullopt;
    const auto first = Count(tokens[1]);
    const auto last = Count(tokens[3]);
    if (!first || !last || *last <= *first)
        return std::nullopt;
    return std::pair{*first, *last};
}

// Joins blocks of the same rows side by side; false when their row counts differ.
bool JoinBeside(Rows& rows, Rows block) {
    if (rows.empty()) {
        rows = std::move(block);
        return true;
    }
    if (block.size() != rows.size())
        return false;
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r].insert(rows[r].end(), block[r].begin(), block[r].end());
    return true;
}

// Octave: a "B =" line, then the rows, or blocks of columns each under its "Columns" line.
std::optional<Rows> OctaveRows(const std::vector<std::string_view>& lines) {
    std::size_t at = NextFilled(lines, 0);
    if (at == lines.size())
        return std::nullopt;
    const bool named = IsNameLine(lines[at]);
    if (named)
        at = NextFilled(lines, at + 1);
    if (at == lines.size() || (!named && !ColumnsLine(lines[at])))
        return std::nullopt;
    Rows rows;
    std::int64_t nextColumn = 1;
    bool blocked = false;
    while (at < lines.size()) {
        std::int64_t width = -1;
        if (const auto columns = ColumnsLine(lines[at])) {
            if (columns->first != nextColumn)
                return std::nullopt;
            width = columns->second - columns->first + 1;
            nextColumn = columns->second + 1;
            blocked = true;
            at = NextFilled(lines, at + 1);
        } else if (blocked) {
            return std::nullopt;
        }
        Rows block;
        for (; at < lines.size() && !TrimBlanks(lines[at]).empty(); ++at) {
            if (ColumnsLine(lines[at]))
                break;
            // A common scale factor ("1.0e+03  *") is no row: its "*" is no value shown.
            std::vector<std::string_view> cells = Tokens(lines[at]);
            if (width < 0)
                width = static_cast<std::int64_t>(cells.size());
            if (static_cast<std::int64_t>(cells.size()) != width)
                return std::nullopt;
            block.push_back(std::move(cells));
        }
        if (block.empty() || !JoinBeside(rows, std::move(block)))
            return std::nullopt;
        at = NextFilled(lines, at);
        // Rows after a blank line belong to a block only under a "Columns" line.
        if (!blocked && at < lines.size())
            return std::nullopt;
    }
    return rows;
}

// R: blocks of "[,1] [,2]" headers over rows labelled "[1,]", "[2,]", joined side by side.
std::optional<Rows> RRows(const std::vector<std::string_view>& lines) {
    Rows rows;
    std::int64_t nextColumn = 1;
    std::size_t at = NextFilled(lines, 0);
    if (at == lines.size())
        return std::nullopt;
    while (at < lines.size()) {
        const std::vector<std::string_view> header = Tokens(lines[at]);
        for (const std::string_view label : header)
            if (Label(label, "[,", "]") != nextColumn++)
                return std::nullopt;
        Rows block;
        for (++at; at < lines.size() && !TrimBlanks(lines[at]).empty(); ++at) {
            std::vector<std::string_view> cells = Tokens(lines[at]);
            if (cells.empty() || Label(cells.front(), "[", ",]") != std::int64_t(block.size()) + 1)
                break;
            cells.erase(cells.begin());
            if (cells.size() != header.size())
                return std::nullopt;
            block.push_back(std::move(cells));
        }
        if (block.empty() || !JoinBeside(rows, std::move(block)))
            return std::nullopt;
        at = NextFilled(lines, at);
    }
    return rows;
}

// Whether the first line, from its first character, may open a console display.
bool MayBeConsole(std::string_view text) {
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    return line.starts_with("array(") || line.starts_with("matrix(") || line.starts_with("[,") ||
           line.starts_with("Column") ||
           (line.find('=') != std::string_view::npos && IsNameLine(line));
}

// A cell the tools show: a number with "." decimals, or a value no grid holds, kept so that the
// block grammar names its cell. Anything else means the text is not their display.
bool IsShownValue(std::string_view cell) {
    return IsNumericText(cell, NumberFormat{"."}) || cell == "NaN" || cell == "NA" ||
           cell == "Inf" || cell == "-Inf" || cell == "nan" || cell == "inf" || cell == "-inf";
}

} // namespace

std::string_view ConsoleRows(std::string_view text, const NumberFormat& format, std::string& rows) {
    // Most texts are plain rows: their first characters tell without splitting them.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || !MayBeConsole(text.substr(first)))
        return text;
    std::optional<Rows> read = NumpyRows(text);
    if (!read) {
        const std::vector<std::string_view> lines = Lines(text);
        read = OctaveRows(lines);
        if (!read)
            read = RRows(lines);
    }
    if (!read)
        return text;
    for (const auto& row : *read)
        for (const std::string_view cell : row)
            if (!IsShownValue(cell))
                return text;
    rows.clear();
    for (const auto& row : *read) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                rows.push_back('\t');
            AppendInLocale(row[c], '.', format, rows);
        }
        rows.push_back('\n');
    }
    return rows;
}
