#pragma once

#include <optional>
#include <string>
#include <string_view>

// The UTF-8 text of a file's bytes. UTF-16 with its byte-order mark (little or big endian) is
// converted into converted, and the text is a view of it; any other bytes are taken as they stand,
// without a UTF-8 byte-order mark, and the text is a view of the bytes. Nothing when the bytes are
// not text: a NUL or another control character than Tab, line feed, vertical tab, form feed and
// carriage return, or UTF-16 of an odd length or with a lone surrogate. Bytes that are not UTF-8
// are text (a header in a legacy code page), left for the readers to judge.
std::optional<std::string_view> TextOfBytes(std::string_view bytes, std::string& converted);
