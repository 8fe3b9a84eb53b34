#include "evaluate/text/TextEncoding.h"

#include <cstdint>
#include <cstring>

namespace {

// The control characters that text files hold: Tab and the line and page ends.
constexpr bool IsTextControl(std::uint32_t c) {
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A character no text holds: binary formats show NULs and other control bytes early.
constexpr bool IsBinary(std::uint32_t c) {
    return (c < 0x20 && !IsTextControl(c)) || c == 0x7F;
}

// Whether any byte is binary. Eight bytes are tested at a time for a control byte or DEL, so a
// large file of numbers costs a small part of its reading; only a word with a line end or a
// candidate is looked at byte by byte.
bool HoldsBinary(std::string_view bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHigh = 0x8080808080808080;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        const std::uint64_t below = (word - 0x20 * kOnes) & ~word & kHigh;
        const std::uint64_t del = word ^ (0x7F * kOnes);
        if ((below | ((del - kOnes) & ~del & kHigh)) == 0)
            continue;
        for (std::size_t k = at; k < at + 8; ++k)
            if (IsBinary(static_cast<unsigned char>(bytes[k])))
                return true;
    }
    for (; at < bytes.size(); ++at)
        if (IsBinary(static_cast<unsigned char>(bytes[at])))
            return true;
    return false;
}

void AppendUtf8(std::uint32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// UTF-16 after its byte-order mark, as UTF-8; false for what is no text.
bool FromUtf16(std::string_view units, bool bigEndian, std::string& out) {
    if (units.size() % 2 != 0)
        return false;
    const auto unit = [&](std::size_t at) {
        const auto first = static_cast<std::uint32_t>(static_cast<unsigned char>(units[at]));
        const auto second = static_cast<std::uint32_t>(static_cast<unsigned char>(units[at + 1]));
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    out.clear();
    // Most characters of a matrix are digits: one byte each in UTF-8.
    out.reserve(units.size() / 2);
    for (std::size_t at = 0; at < units.size(); at += 2) {
        std::uint32_t c = unit(at);
        if (c >= 0xDC00 && c < 0xE000)
            return false;
        if (c >= 0xD800 && c < 0xDC00) {
            if (at + 2 >= units.size())
                return false;
            const std::uint32_t low = unit(at + 2);
            if (low < 0xDC00 || low >= 0xE000)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            at += 2;
        }
        if (IsBinary(c))
            return false;
        AppendUtf8(c, out);
    }
    return true;
}

} // namespace

std::optional<std::string_view> TextOfBytes(std::string_view bytes, std::string& converted) {
    const bool little = bytes.substr(0, 2) == "\xFF\xFE";
    if (little || bytes.substr(0, 2) == "\xFE\xFF") {
        if (!FromUtf16(bytes.substr(2), !little, converted))
            return std::nullopt;
        return std::string_view(converted);
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    return HoldsBinary(bytes) ? std::nullopt : std::optional<std::string_view>(bytes);
}
