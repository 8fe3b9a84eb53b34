#pragma once

// What the block readers and writers of text/ share; no header outside text/ includes this one.

#include "evaluate/Messages.h"
#include "evaluate/text/CellBlock.h"
#include "evaluate/text/NumberText.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text with A-Z in lower case, as names and keywords are compared.
inline std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The runs of the line between blanks, in out, which is emptied first: a reader keeps one
// vector for all its lines.
inline void SplitAtBlanks(std::string_view line, std::vector<std::string_view>& out) {
    out.clear();
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size())
            return;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        out.push_back(line.substr(start, i - start));
    }
}

// Where a number written with the given decimal mark has the mark that the locale's separator
// takes the place of; npos when it has none or the locale writes the same mark.
inline std::size_t ForeignDecimalAt(std::string_view number, char decimal,
                                    const NumberFormat& format) {
    const std::string_view separator = format.decimalSeparator;
    if (separator.size() == 1 && separator[0] == decimal)
        return std::string_view::npos;
    return number.find(decimal);
}

// Appends a number written with the given decimal mark, the locale's separator in its place.
inline void AppendInLocale(std::string_view number, char decimal, const NumberFormat& format,
                           std::string& out) {
    const std::size_t at = ForeignDecimalAt(number, decimal, format);
    if (at == std::string_view::npos) {
        out.append(number);
        return;
    }
    out.append(number.substr(0, at));
    out.append(format.decimalSeparator);
    out.append(number.substr(at + 1));
}

// A number written with "." decimals, the locale's separator in its place. The copy is made at
// the number's size, as a reader keeps a million of them.
inline std::string InLocale(std::string_view number, const NumberFormat& format) {
    std::string text(number);
    const std::size_t at = ForeignDecimalAt(number, '.', format);
    if (at != std::string_view::npos)
        text.replace(at, 1, format.decimalSeparator);
    return text;
}

// The refusal at a cell, (row, col) counted from 0, with {row} and {col} counted from 1.
inline BlockRefusal CellRefusal(std::string message, std::int64_t row, std::int64_t col) {
    return {msg::FillIn(msg::FillIn(std::move(message), "{row}", row + 1), "{col}", col + 1)};
}

// The refusal at a line of the text, counted from 1.
inline BlockRefusal LineRefusal(std::string message, std::int64_t line) {
    return {msg::FillIn(std::move(message), "{line}", line)};
}

// Visits every (r, c) of a rows x cols matrix tile by tile: a transpose between row-major and
// column-major order then touches a few cache lines of each order at a time.
template <typename Visit> void ByTiles(std::int64_t rows, std::int64_t cols, Visit visit) {
    constexpr std::int64_t kTile = 32;
    for (std::int64_t r0 = 0; r0 < rows; r0 += kTile)
        for (std::int64_t c0 = 0; c0 < cols; c0 += kTile)
            for (std::int64_t r = r0; r < std::min(rows, r0 + kTile); ++r)
                for (std::int64_t c = c0; c < std::min(cols, c0 + kTile); ++c)
                    visit(r, c);
}
