/*
 * Turns the text of a matrix file into a block of cell texts and back, or into a refusal that
 * carries a message. ReadMatrixFile strips a byte order mark, picks the Matrix Market or the
 * delimited reader and fills the file name into a refusal. Values stay texts throughout: they are
 * tested as numbers, but only their decimal separator is changed, so no digits are lost to
 * rounding. Blocks hold the locale's separator, while written files use ".". WriteMatrixFile
 * checks the whole block before it produces output.
 */
#include "evaluate/MatrixFile.h"

#include "evaluate/GridExchange.h"
#include "evaluate/Messages.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

constexpr BlockMessages kFileMessages{msg::kFileNoCells, msg::kFileEmptyCell, msg::kFileNotNumber,
                                      msg::kFileRagged, msg::kFileTooLarge};

// Changes ASCII letters only, so the result does not depend on the C locale and the bytes of UTF-8
// characters pass through as they are.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Takes positions counted from 0 and shows them counted from 1: row 0 and col 2 read as 1 and 3 in
// the message.
BlockRefusal CellRefusal(const char* message, std::int64_t row, std::int64_t col) {
    return {msg::FillIn(msg::FillIn(message, "{row}", row + 1), "{col}", col + 1)};
}

// The line number is already counted from 1, as LineReader gives it, so nothing is added here.
BlockRefusal LineRefusal(const char* message, std::int64_t line) {
    return {msg::FillIn(message, "{line}", line)};
}

// A cell read with "." decimals, with the locale's separator in its place.
std::string InLocale(std::string_view cell, const NumberFormat& format) {
    std::string text(cell);
    // Only the first point is replaced, and a text without one stays as it is. With a ","
    // separator, "1.5" becomes "1,5" and "15" stays "15".
    if (format.decimalSeparator != ".") {
        const std::size_t at = text.find('.');
        if (at != std::string::npos)
            text.replace(at, 1, format.decimalSeparator);
    }
    return text;
}

// The block grammar in the locale's form, then, for a file written with "." decimals in a
// locale of another separator, in the "." form.
std::variant<CellBlock, BlockRefusal> ReadInEitherForm(std::string_view text,
                                                       const NumberFormat& format) {
    auto read = ReadCellBlock(text, format, kFileMessages);
    // The locale's form has priority: a text that both forms accept keeps the locale's reading.
    if (std::holds_alternative<CellBlock>(read) || format.decimalSeparator == ".")
        return read;
    auto point = ReadCellBlock(text, NumberFormat{"."}, kFileMessages);
    auto* block = std::get_if<CellBlock>(&point);
    // When both forms fail, the refusal from the locale's form is the one reported.
    if (!block)
        return read;
    for (std::string& cell : block->texts)
        cell = InLocale(cell, format);
    return point;
}

// Tries the whole text first, then the text without its first line that is not blank. If that
// fails too, the refusal from the whole text is returned, not the one from the shortened text.
std::variant<CellBlock, BlockRefusal> ReadDelimited(std::string_view text,
                                                    const NumberFormat& format) {
    auto read = ReadInEitherForm(text, format);
    if (std::holds_alternative<CellBlock>(read))
        return read;
    // The first line that is not blank may be a header of column names.
    std::size_t start = 0;
    // Each turn skips one blank line or settles the result. In a CRLF file the LF is met as an
    // empty line of its own and skipped the same way.
    for (;;) {
        const std::size_t end = text.find_first_of("\r\n", start);
        // On the last line end is npos; the length is then huge and substr cuts it to what
        // remains. Such a line has nothing below it, so it cannot be a header and the first
        // refusal stands.
        const std::string_view line = text.substr(start, end - start);
        if (end == std::string_view::npos)
            return read;
        if (TrimBlanks(line).empty()) {
            start = end + 1;
            continue;
        }
        // A first line that reads as cells by itself is data, so the fault lies further down.
        // Dropping the line as a header would silently lose a row.
        if (std::holds_alternative<CellBlock>(ReadInEitherForm(line, format)))
            return read;
        auto rest = ReadInEitherForm(text.substr(end + 1), format);
        return std::holds_alternative<CellBlock>(rest) ? rest : read;
    }
}

// The lines of a text ended by LF, CRLF or CR, one at a time, counted from 1.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // Leaves line untouched when the text is used up. A last line without an end mark is still
    // delivered, and an end mark after the last line adds no empty line.
    bool next(std::string_view& line) {
        if (pos_ >= text_.size())
            return false;
        // A plain loop: find_first_of looks each character up in the set with a call.
        std::size_t end = pos_;
        while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r')
            ++end;
        line = text_.substr(pos_, end - pos_);
        // This can put pos_ one past the size of the text, which is why the test above uses >=.
        pos_ = end + 1;
        if (end + 1 < text_.size() && text_[end] == '\r' && text_[end + 1] == '\n')
            ++pos_;
        ++number_;
        return true;
    }
    // The next line that is neither blank nor a comment.
    bool nextData(std::string_view& line) {
        // Skipped lines still pass through next, so number() remains the position in the file and
        // can be shown in a refusal.
        while (next(line)) {
            const std::string_view trimmed = TrimBlanks(line);
            if (!trimmed.empty() && trimmed.front() != '%')
                return true;
        }
        return false;
    }
    std::int64_t number() const { return number_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::int64_t number_ = 0;
};

// The tokens are views into line and hold only as long as the text behind it. The caller's vector
// is cleared and reused, which saves an allocation per line.
void Tokens(std::string_view line, std::vector<std::string_view>& out) {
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

// The whole token must be used up and fit in 64 bits. "12" gives 12; "2.0", "3x", "+3", "-1" and
// an empty token give nothing.
std::optional<std::int64_t> WholeCount(std::string_view token) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size() || value < 0)
        return std::nullopt;
    return value;
}

// Flips the sign in the text, which keeps every digit: "-2.5" gives "2.5", while "+2.5" and "2.5"
// give "-2.5". The value must not be empty, since front() is read without a test.
std::string Negated(std::string_view value) {
    if (value.front() == '-')
        return std::string(value.substr(1));
    if (value.front() == '+')
        return "-" + std::string(value.substr(1));
    return "-" + std::string(value);
}

// Visits every (r, c) of a rows x cols matrix tile by tile: a transpose between row-major and
// column-major order then touches a few cache lines of each order at a time.
template <typename Visit> void ByTiles(std::int64_t rows, std::int64_t cols, Visit visit) {
    // Tiles at the edges are cut by the min calls. A 40 x 70 matrix is visited in 2 x 3 tiles, the
    // last of them 8 rows by 6 columns.
    constexpr std::int64_t kTile = 32;
    for (std::int64_t r0 = 0; r0 < rows; r0 += kTile)
        for (std::int64_t c0 = 0; c0 < cols; c0 += kTile)
            for (std::int64_t r = r0; r < std::min(rows, r0 + kTile); ++r)
                for (std::int64_t c = c0; c < std::min(cols, c0 + kTile); ++c)
                    visit(r, c);
}

// Decides what happens to the mirrored cell (c, r) of an entry (r, c): nothing for General, the
// same text for Symmetric, the negated text for Skew.
enum class Symmetry { General, Symmetric, Skew };

// Reads the header line, then the size line, then the entries, and refuses at the first thing that
// does not hold. The later steps rely on the earlier checks: array sizes and cell indexes are
// computed only from counts that have passed their limits.
std::variant<CellBlock, BlockRefusal> ReadMarket(std::string_view text,
                                                 const NumberFormat& format) {
    LineReader lines(text);
    std::string_view line;
    std::vector<std::string_view> tokens;
    // The result can be ignored: for an empty text line stays empty, gives no tokens and is
    // refused as a bad header.
    lines.next(line);
    Tokens(line, tokens);
    if (tokens.size() != 5 || Lower(tokens[0]) != "%%matrixmarket" || Lower(tokens[1]) != "matrix")
        return BlockRefusal{msg::kMarketHeader};
    const std::string layout = Lower(tokens[2]);
    const std::string field = Lower(tokens[3]);
    const std::string symmetry = Lower(tokens[4]);
    const bool coordinate = layout == "coordinate";
    if ((!coordinate && layout != "array") ||
        (field != "real" && field != "integer" && field != "pattern" && field != "complex") ||
        (symmetry != "general" && symmetry != "symmetric" && symmetry != "skew-symmetric" &&
         symmetry != "hermitian"))
        return BlockRefusal{msg::kMarketHeader};
    // These words are valid in the format but not supported here, so they get their own message
    // instead of the one for a malformed header.
    if (field == "complex" || symmetry == "hermitian")
        return BlockRefusal{msg::kMarketComplex};
    const bool pattern = field == "pattern";
    const Symmetry form = symmetry == "general"     ? Symmetry::General
                          : symmetry == "symmetric" ? Symmetry::Symmetric
                                                    : Symmetry::Skew;
    // An array lists every value, so it has no pattern; a pattern has no sign to flip.
    if ((!coordinate && (pattern || form == Symmetry::Skew)) || (pattern && form == Symmetry::Skew))
        return BlockRefusal{msg::kMarketKind};

    if (!lines.nextData(line))
        return BlockRefusal{msg::kFileNoCells};
    const std::int64_t sizeLine = lines.number();
    Tokens(line, tokens);
    // Holds rows, columns and, for a coordinate file, the number of entries listed. An array
    // leaves the third value unset.
    std::optional<std::int64_t> size[3];
    const std::size_t wanted = coordinate ? 3 : 2;
    if (tokens.size() != wanted)
        return LineRefusal(msg::kMarketSize, sizeLine);
    for (std::size_t k = 0; k < wanted; ++k)
        if (!(size[k] = WholeCount(tokens[k])))
            return LineRefusal(msg::kMarketSize, sizeLine);
    const std::int64_t rows = *size[0];
    const std::int64_t cols = *size[1];
    if (rows == 0 || cols == 0)
        return BlockRefusal{msg::kFileNoCells};
    // This limit must come before the products of rows and cols and before the casts to 32 bits
    // below, which would not be sound for unlimited counts.
    if (rows > kMaxGridCount || cols > kMaxGridCount)
        return BlockRefusal{msg::kFileTooLarge};
    if (form != Symmetry::General && rows != cols)
        return BlockRefusal{msg::kMarketNotSquare};
    // A coordinate file of a few lines can declare a huge matrix, and every cell it leaves out
    // still becomes a text. The limit is on that filled size, not on the number of entries.
    if (coordinate && rows * cols > kMostFilledCells)
        return BlockRefusal{msg::kFileTooManyCells};

    CellBlock block{static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols), {}};
    // An entry missing from a coordinate file is a zero, so those cells start as "0". An array
    // lists its values, so its cells start empty and are filled below.
    block.texts.assign(static_cast<std::size_t>(rows * cols), coordinate ? "0" : "");
    // Row-major index: with 3 columns, cell (1, 2) is text 1 * 3 + 2 = 5.
    const auto cell = [&](std::int64_t r, std::int64_t c) -> std::string& {
        return block.texts[static_cast<std::size_t>(r * cols + c)];
    };
    const NumberFormat point{"."};
    std::int64_t expected = 0;
    std::int64_t found = 0;
    if (coordinate) {
        expected = *size[2];
        // A pattern line has a row and a column but no value; its entry is stored as "1".
        const std::size_t perLine = pattern ? 2 : 3;
        while (lines.nextData(line)) {
            ++found;
            Tokens(line, tokens);
            // The number of tokens is tested before any is indexed. A line of the wrong length
            // leaves i and j empty and is refused below.
            const auto i = tokens.size() == perLine ? WholeCount(tokens[0]) : std::nullopt;
            const auto j = tokens.size() == perLine ? WholeCount(tokens[1]) : std::nullopt;
            // File indexes run from 1 to rows and cols. A skew matrix may not list its diagonal,
            // where a value would have to equal its own negative.
            if (!i || !j || *i < 1 || *i > rows || *j < 1 || *j > cols ||
                (form == Symmetry::Skew && *i == *j))
                return LineRefusal(msg::kMarketEntry, lines.number());
            const std::int64_t r = *i - 1;
            const std::int64_t c = *j - 1;
            if (!pattern && !IsNumericText(tokens[2], point))
                return CellRefusal(msg::kFileNotNumber, r, c);
            std::string value = pattern ? std::string("1") : InLocale(tokens[2], format);
            // The mirrored cell is written first, because the value is moved away into its own
            // cell afterwards. A position listed twice keeps the later value, and both lines count
            // towards found.
            if (form == Symmetry::Skew)
                cell(c, r) = Negated(value);
            else if (form == Symmetry::Symmetric)
                cell(c, r) = value;
            cell(r, c) = std::move(value);
        }
    } else {
        // Column by column; a symmetric array lists the lower triangle only.
        expected = form == Symmetry::General ? rows * cols : rows * (rows + 1) / 2;
        // The values in the file's order, moved into place once all are read.
        std::vector<std::string> byColumn;
        // The reservation is bounded by the text as well as by the declared size. Each value needs
        // at least one character and a line end, so 100 characters cannot hold more than 50
        // values, whatever the size line claims.
        if (form == Symmetry::General)
            byColumn.reserve(
                static_cast<std::size_t>(std::min<std::int64_t>(expected, text.size() / 2 + 1)));
        std::int64_t r = 0;
        std::int64_t c = 0;
        while (lines.nextData(line)) {
            ++found;
            Tokens(line, tokens);
            if (tokens.size() != 1)
                return LineRefusal(msg::kMarketEntry, lines.number());
            // Surplus lines are still counted, so the refusal can give the real number, but their
            // values are not stored: r and c have already run past the matrix.
            if (found > expected)
                continue;
            if (!IsNumericText(tokens[0], point))
                return CellRefusal(msg::kFileNotNumber, r, c);
            if (form == Symmetry::General) {
                byColumn.push_back(InLocale(tokens[0], format));
            } else {
                cell(r, c) = InLocale(tokens[0], format);
                cell(c, r) = cell(r, c);
            }
            // At the foot of a column a general array restarts at row 0 and a symmetric one at the
            // diagonal. With 3 rows the symmetric order is (0,0), (1,0), (2,0), (1,1), (2,1),
            // (2,2).
            if (++r == rows) {
                ++c;
                r = form == Symmetry::General ? 0 : c;
            }
        }
        // With the count right, byColumn holds exactly rows * cols texts and every index is in
        // range. In a 2 x 3 matrix, cell (1, 1) takes value 1 * 2 + 1 = 3, counted from 0.
        if (form == Symmetry::General && found == expected)
            ByTiles(rows, cols, [&](std::int64_t i, std::int64_t j) {
                cell(i, j) = std::move(byColumn[static_cast<std::size_t>(j * rows + i)]);
            });
    }
    // Covers too few as well as too many entries. The line named is the size line, which made the
    // promise.
    if (found != expected)
        return BlockRefusal{msg::FillIn(
            msg::FillIn(msg::FillIn(msg::kMarketCount, "{found}", found), "{line}", sizeLine),
            "{count}", expected)};
    return block;
}

// The banner constant is in lower case because it is compared with lowered text. A file that
// starts with it is read as Matrix Market whatever its name.
bool StartsWithBanner(std::string_view text) {
    constexpr std::string_view banner = "%%matrixmarket";
    return text.size() >= banner.size() && Lower(text.substr(0, banner.size())) == banner;
}

// Gives the part after the last dot, without the dot, and ignores a dot in a folder name:
// "a.b/c.csv" gives "csv", while "a.b/c" gives nothing.
std::string_view Extension(std::string_view fileName) {
    const std::size_t folder = fileName.find_last_of("/\\");
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || (folder != std::string_view::npos && dot < folder))
        return {};
    return fileName.substr(dot + 1);
}

} // namespace

std::variant<CellBlock, BlockRefusal>
ReadMatrixFile(std::string_view contents, std::string_view fileName, const NumberFormat& format) {
    // The UTF-8 byte order mark has to go first, or it would hide the banner and cling to the
    // first cell.
    if (contents.substr(0, 3) == "\xEF\xBB\xBF")
        contents.remove_prefix(3);
    // A name ending in mtx is enough to choose this reader, so such a file without a banner is
    // refused for its header instead of being tried as delimited text.
    auto read = StartsWithBanner(contents) || Lower(Extension(fileName)) == "mtx"
                    ? ReadMarket(contents, format)
                    : ReadDelimited(contents, format);
    // The readers do not know the file's name, so its place in their messages is filled here, once
    // for all of them.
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
            // One character more per cell for the separator or line end; the 64 at the start leave
            // room for the header lines. This only sizes the reservation, so it need not be exact.
            size += text.size() + 1;
        }
    std::string out;
    out.reserve(size);
    const std::string_view separator = format.decimalSeparator;
    // Writes a cell with "." decimals. The separator may be longer than one byte, so the rest
    // starts at at + separator.size(); with ",", the cell "1,5" is written as "1.5".
    const auto append = [&](const std::string& cell) {
        const std::string_view text = TrimBlanks(cell);
        const std::size_t at = separator == "." ? std::string_view::npos : text.find(separator);
        if (at == std::string_view::npos) {
            out.append(text);
            return;
        }
        out.append(text.substr(0, at));
        out.push_back('.');
        out.append(text.substr(at + separator.size()));
    };
    if (kind == FileKind::MatrixMarket) {
        out.append("%%MatrixMarket matrix array real general\n");
        out.append(std::to_string(block.rows) + " " + std::to_string(block.cols) + "\n");
        // The cells in column order first, so that the writing reads them in sequence.
        std::vector<const std::string*> byColumn(block.texts.size());
        // Pointers are put in order instead of texts, so no cell is copied. They stay valid
        // because the block is not changed during the call.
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
    // Decimals are written with ".", so a locale's decimal comma does not clash with the comma
    // between csv cells.
    const char apart = kind == FileKind::Csv ? ',' : '\t';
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

// Ignores case and takes txt as tab-separated. A name with no known extension gives nothing, which
// SaveName uses to decide whether to add one.
std::optional<FileKind> KindOfName(std::string_view fileName) {
    const std::string extension = Lower(Extension(fileName));
    if (extension == "csv")
        return FileKind::Csv;
    if (extension == "tsv" || extension == "txt")
        return FileKind::Tsv;
    if (extension == "mtx")
        return FileKind::MatrixMarket;
    return std::nullopt;
}

// "data" becomes "data.csv" and "data.old" becomes "data.old.csv", while "data.MTX" is kept.
std::string SaveName(std::string_view fileName) {
    return KindOfName(fileName) ? std::string(fileName) : std::string(fileName) + ".csv";
}

// Walks the stored rows in step with the row numbers, looking for the first gap in row order. The
// store keeps no entry for an empty cell, so a gap shows as a number that is skipped.
std::optional<std::pair<std::int32_t, std::int32_t>> FirstEmptyCell(const MemoryGrid& grid) {
    const auto& rows = grid.TextRows();
    auto row = rows.begin();
    for (std::int32_t r = 0; r < grid.Rows(); ++r, ++row) {
        // A row absent from the store is wholly empty, so its first cell is the answer.
        if (row == rows.end() || row->first != r)
            return std::pair{r, 0};
        std::int32_t next = 0;
        for (const auto& [c, text] : row->second) {
            if (c >= grid.Cols())
                break;
            // next is the column that should come now. Stored columns 0, 1, 3 give c = 3 with next
            // = 2, so column 2 is reported; a text of blanks counts as empty too.
            if (c != next || TrimBlanks(text).empty())
                return std::pair{r, next};
            ++next;
        }
        // The stored cells ended before the last column, so the gap is at the end of the row.
        if (next < grid.Cols())
            return std::pair{r, next};
    }
    return std::nullopt;
}

BlockRefusal EmptyCellRefusal(std::int32_t row, std::int32_t col) {
    return CellRefusal(msg::kSaveEmptyCell, row, col);
}
