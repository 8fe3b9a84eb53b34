#include "evaluate/text/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

struct NumberParts {
    bool negative = false;
    std::string_view intDigits;
    std::string_view fracDigits;
    bool exponentNegative = false;
    std::string_view expDigits;
};

// Splits a text into its parts, or gives nothing when it does not follow the grammar.
std::optional<NumberParts> SplitNumber(std::string_view text, const NumberFormat& format) {
    const std::string_view sep = format.decimalSeparator.empty()
                                     ? std::string_view(".")
                                     : std::string_view(format.decimalSeparator);
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    NumberParts parts;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        parts.negative = text[i] == '-';
        ++i;
    }
    std::size_t start = i;
    while (i < n && IsDigit(text[i]))
        ++i;
    parts.intDigits = text.substr(start, i - start);
    if (text.substr(i, sep.size()) == sep) {
        i += sep.size();
        start = i;
        while (i < n && IsDigit(text[i]))
            ++i;
        parts.fracDigits = text.substr(start, i - start);
    }
    if (parts.intDigits.empty() && parts.fracDigits.empty())
        return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            parts.exponentNegative = text[i] == '-';
            ++i;
        }
        start = i;
        while (i < n && IsDigit(text[i]))
            ++i;
        parts.expDigits = text.substr(start, i - start);
        if (parts.expDigits.empty())
            return std::nullopt;
    }
    while (i < n && IsBlank(text[i]))
        ++i;
    if (i != n)
        return std::nullopt;
    return parts;
}

// The decimal exponent of the leading digit, saturated; used only to tell an overflow from an
// underflow when the conversion reports a value out of range.
std::int64_t LeadingMagnitude(const NumberParts& parts) {
    std::int64_t exponent = 0;
    for (char c : parts.expDigits) {
        exponent = exponent * 10 + (c - '0');
        if (exponent > 1'000'000'000)
            break;
    }
    if (parts.exponentNegative)
        exponent = -exponent;
    std::int64_t position = static_cast<std::int64_t>(parts.intDigits.size());
    for (char c : parts.intDigits) {
        if (c != '0')
            return position + exponent;
        --position;
    }
    for (char c : parts.fracDigits) {
        if (c != '0')
            return position + exponent;
        --position;
    }
    return std::numeric_limits<std::int64_t>::min();
}

// CellTextFromNumber rounds the few largest doubles up to 1.79769313486232E+308, which lies
// beyond them; texts up to that one read as the largest double so that every written text reads.
bool AtMostLargestWritten(const NumberParts& parts) {
    if (LeadingMagnitude(parts) != 309)
        return false;
    std::string digits;
    for (std::string_view part : {parts.intDigits, parts.fracDigits})
        for (char c : part)
            if (!digits.empty() || c != '0')
                digits.push_back(c);
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    return digits <= std::string_view("179769313486232");
}

std::optional<double> Convert(const NumberParts& parts) {
    std::string buffer;
    buffer.reserve(parts.intDigits.size() + parts.fracDigits.size() + parts.expDigits.size() + 5);
    buffer.append(parts.intDigits.empty() ? std::string_view("0") : parts.intDigits);
    buffer.push_back('.');
    buffer.append(parts.fracDigits.empty() ? std::string_view("0") : parts.fracDigits);
    if (!parts.expDigits.empty()) {
        buffer.push_back('e');
        if (parts.exponentNegative)
            buffer.push_back('-');
        buffer.append(parts.expDigits);
    }
    double value = 0.0;
    const auto result = std::from_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // A number too small for a double reads as zero; one too large is not a double.
        if (LeadingMagnitude(parts) <= 0)
            value = 0.0;
        else if (AtMostLargestWritten(parts))
            value = std::numeric_limits<double>::max();
        else
            return std::nullopt;
    } else if (result.ec != std::errc() || result.ptr != buffer.data() + buffer.size()) {
        return std::nullopt;
    }
    if (!std::isfinite(value))
        return std::nullopt;
    return parts.negative ? -value : value;
}

// from_chars reads, whole and to the same nearest double, every text of the grammar that has no
// blanks, no "+" sign and "." decimals; of the texts outside the grammar it reads only "inf" and
// "nan" forms, which are not finite. So a finite value read whole and in range is the number.
bool ReadWhole(const char* first, const char* last, double& value) {
    double read = 0.0;
    const auto result = std::from_chars(first, last, read, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

// Whether a one-char separator can be swapped for "." before from_chars reads a text: one that
// could join a sign, a digit, an exponent or an "inf" or "nan" form into a number cannot.
bool SwapsForPoint(char c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return static_cast<unsigned char>(c) < 0x80 && !letter && !IsDigit(c) && c != '+' && c != '-' &&
           c != '.' && !IsBlank(c);
}

// Reads a text the plain conversion reads as it is (or with the locale's one-char separator as
// "."); false where the full grammar has to decide, which may still accept it.
bool ReadPlain(std::string_view text, const NumberFormat& format, double& value) {
    const std::string& sep = format.decimalSeparator;
    if (sep.empty() || (sep.size() == 1 && sep[0] == '.'))
        return ReadWhole(text.data(), text.data() + text.size(), value);
    char swapped[64];
    if (sep.size() != 1 || text.size() > sizeof swapped || !SwapsForPoint(sep[0]))
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "." is no decimal point in this locale, so the full grammar refuses the text.
        if (text[i] == '.')
            return false;
        swapped[i] = text[i] == sep[0] ? '.' : text[i];
    }
    return ReadWhole(swapped, swapped + text.size(), value);
}

} // namespace

bool ParseNumericTextInto(std::string_view text, const NumberFormat& format, double& value) {
    if (ReadPlain(text, format, value))
        return true;
    const auto parts = SplitNumber(text, format);
    if (!parts)
        return false;
    const auto converted = Convert(*parts);
    if (!converted)
        return false;
    value = *converted;
    return true;
}

std::optional<double> ParseNumericText(std::string_view text, const NumberFormat& format) {
    double value = 0.0;
    if (!ParseNumericTextInto(text, format, value))
        return std::nullopt;
    return value;
}

bool IsNumericText(std::string_view text, const NumberFormat& format) {
    return ParseNumericText(text, format).has_value();
}

double NumberFromCellText(std::string_view text, const NumberFormat& format) {
    return ParseNumericText(text, format).value_or(0.0);
}

std::size_t WriteNumberText(double value, const NumberFormat& format, char* out) {
    if (value == 0.0) {
        out[0] = '0';
        return 1;
    }
    const std::string& sep = format.decimalSeparator;
    const bool point = sep == ".";
    char buffer[kLongestNumberText];
    char* const first = point ? out : buffer;
    const auto result =
        std::to_chars(first, first + kLongestNumberText, value, std::chars_format::general, 15);
    if (point) {
        // The exponent, when there is one, is among the last five chars: e+308, e-05.
        for (char* p = result.ptr; p != first && result.ptr - p < 6; --p)
            if (p[-1] == 'e')
                p[-1] = 'E';
        return static_cast<std::size_t>(result.ptr - first);
    }
    char* o = out;
    for (const char* p = buffer; p != result.ptr; ++p) {
        if (*p == '.')
            o = std::copy(sep.begin(), sep.end(), o);
        else if (*p >= 'a' && *p <= 'z')
            *o++ = static_cast<char>(*p - 'a' + 'A');
        else
            *o++ = *p;
    }
    return static_cast<std::size_t>(o - out);
}

std::string CellTextFromNumber(double value, const NumberFormat& format) {
    char buffer[64];
    if (NumberTextRoom(format) <= sizeof buffer)
        return std::string(buffer, WriteNumberText(value, format, buffer));
    std::string text(NumberTextRoom(format), '\0');
    text.resize(WriteNumberText(value, format, text.data()));
    return text;
}

double RoundHalfEven(double value) {
    // nearbyint rounds in the current mode, which the program never changes from
    // round-to-nearest-even.
    return std::nearbyint(value);
}
