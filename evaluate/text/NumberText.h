#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A blank, which a number text may have around it: a space or a tab.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The text without the blanks at its start and end.
inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// How numbers are written and read in the user's locale. Only the decimal separator varies.
struct NumberFormat {
    std::string decimalSeparator = ".";
};

// True for optional blanks, an optional sign, a decimal number with the locale's separator
// (12, 12., 12.5, .5), an optional exponent (e or E, optional sign, digits) and optional
// blanks, whose value is a finite double (a text beyond the largest double but not beyond
// 1.79769313486232E+308, the text CellTextFromNumber writes for it, reads as the largest double).
bool IsNumericText(std::string_view text, const NumberFormat& format = {});

// The nearest double to a text that IsNumericText accepts; nothing for any other text.
std::optional<double> ParseNumericText(std::string_view text, const NumberFormat& format = {});
// ParseNumericText for a loop over many texts: true with the value, or false with value as it
// was; no optional passes through memory.
bool ParseNumericTextInto(std::string_view text, const NumberFormat& format, double& value);

// The nearest double to a text that IsNumericText accepts; 0.0 for any other text.
double NumberFromCellText(std::string_view text, const NumberFormat& format = {});

// What "%.15G" writes, with the locale's separator; a zero of negative sign is written "0".
std::string CellTextFromNumber(double value, const NumberFormat& format = {});

// The longest text CellTextFromNumber writes with "." decimals: -1.79769313486232E+308.
inline constexpr std::size_t kLongestNumberText = 22;

// Room for CellTextFromNumber's longest text with the separator.
inline std::size_t NumberTextRoom(const NumberFormat& format) {
    return kLongestNumberText - 1 + std::max<std::size_t>(format.decimalSeparator.size(), 1);
}

// Writes CellTextFromNumber's text into out, which has NumberTextRoom(format) chars, and gives
// its length; no string is made, so a store can take the text in place.
std::size_t WriteNumberText(double value, const NumberFormat& format, char* out);

// The whole number nearest to value, halves going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);
