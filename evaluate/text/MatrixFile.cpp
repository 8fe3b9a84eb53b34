#include "evaluate/text/MatrixFile.h"

#include "evaluate/Memory.h"
#include "evaluate/Messages.h"
#include "evaluate/text/ConsoleText.h"
#include "evaluate/text/TextEncoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr BlockMessages kFileMessages{msg::kFileNoCells,         msg::kFileEmptyCell,
                                      msg::kFileNotNumber,       msg::kFileRagged,
                                      msg::kFileTooLarge,        msg::kFileEmptyCellAtLine,
                                      msg::kFileNotNumberAtLine, msg::kFileRaggedAtLine};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

BlockRefusal CellRefusal(const char* message, std::int64_t row, std::int64_t col) {
    return {msg::FillIn(msg::FillIn(message, "{row}", row + 1), "{col}", col + 1)};
}

BlockRefusal LineRefusal(const char* message, std::int64_t line) {
    return {msg::FillIn(message, "{line}", line)};
}

// A cell read with "." decimals, with the locale's separator in its place.
std::string InLocale(std::string_view cell, const NumberFormat& format) {
    std::string text(cell);
    if (format.decimalSeparator != ".") {
        const std::size_t at = text.find('.');
        if (at != std::string::npos)
            text.replace(at, 1, format.decimalSeparator);
    }
    return text;
}

// Delimited text, with the separators its extension implies tried first.
std::variant<CellBlock, BlockRefusal>
ReadDelimited(std::string_view text, std::string_view extension, const NumberFormat& format) {
    const std::string_view separators = extension == "csv"   ? ",;"
                                        : extension == "tsv" ? "\t"
                                        : extension == "txt" ? "\t "
                                                             : "";
    return ReadDelimitedBlock(text, format, kFileMessages, {separators, true});
}

// The lines of a text ended by LF, CRLF or CR, one at a time, counted from 1.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    bool next(std::string_view& line) {
        if (pos_ >= text_.size())
            return false;
        // A plain loop: find_first_of looks each character up in the set with a call.
        std::size_t end = pos_;
        while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r')
            ++end;
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        if (end + 1 < text_.size() && text_[end] == '\r' && text_[end + 1] == '\n')
            ++pos_;
        ++number_;
        return true;
    }
    // The next line that is neither blank nor a comment.
    bool nextData(std::string_view& line) {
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

std::optional<std::int64_t> WholeCount(std::string_view token) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size() || value < 0)
        return std::nullopt;
    return value;
}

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
    constexpr std::int64_t kTile = 32;
    for (std::int64_t r0 = 0; r0 < rows; r0 += kTile)
        for (std::int64_t c0 = 0; c0 < cols; c0 += kTile)
            for (std::int64_t r = r0; r < std::min(rows, r0 + kTile); ++r)
                for (std::int64_t c = c0; c < std::min(cols, c0 + kTile); ++c)
                    visit(r, c);
}

enum class Symmetry { General, Symmetric, Skew };

// How a coordinate cell got its value: not at all, by an entry at its place, or by the entry of
// its mirror across the diagonal.
enum class Listed : std::uint8_t { No, Here, Mirror };

// The refusal of a value that is no number, by its cell and its line in the file.
BlockRefusal ValueRefusal(std::int64_t row, std::int64_t col, std::int64_t line) {
    return {msg::FillIn(CellRefusal(msg::kFileNotNumberAtLine, row, col).message, "{line}", line)};
}

// The header of a Matrix Market file: what it holds and the line its size is on.
struct MarketHeader {
    bool coordinate = false;
    bool pattern = false;
    Symmetry form = Symmetry::General;
    std::int64_t rows = 0;
    std::int64_t cols = 0;
    std::int64_t entries = 0;
    std::int64_t sizeLine = 0;
};

// The most bytes the matrix of a file of textSize bytes takes while it is read: a text per cell,
// the values in the file's order for a general array, a mark per cell for a coordinate matrix,
// and the texts too long to sit in their strings, which the file's own bytes bound.
std::uint64_t MarketBytes(const MarketHeader& header, std::size_t textSize) {
    const auto cells = static_cast<std::uint64_t>(header.rows * header.cols);
    std::uint64_t bytes = cells * sizeof(std::string) + 2 * std::uint64_t{textSize};
    if (header.coordinate)
        bytes += cells * sizeof(Listed);
    else if (header.form == Symmetry::General)
        bytes += cells * sizeof(std::string);
    return bytes;
}

// The entries of a coordinate file. An entry listed twice is summed; in a symmetric or skew
// matrix an entry above the diagonal stands for its mirror, which may also be listed only with
// the value it implies.
std::variant<CellBlock, BlockRefusal> ReadCoordinate(LineReader& lines, const MarketHeader& header,
                                                     const NumberFormat& format) {
    const std::int64_t rows = header.rows;
    const std::int64_t cols = header.cols;
    const auto cells = static_cast<std::size_t>(rows * cols);
    CellBlock block{static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols), {}};
    block.texts.assign(cells, "0");
    std::vector<Listed> listed(cells, Listed::No);
    const NumberFormat point{"."};
    const std::size_t perLine = header.pattern ? 2 : 3;
    std::string_view line;
    std::vector<std::string_view> tokens;
    while (lines.nextData(line)) {
        Tokens(line, tokens);
        const auto i = tokens.size() == perLine ? WholeCount(tokens[0]) : std::nullopt;
        const auto j = tokens.size() == perLine ? WholeCount(tokens[1]) : std::nullopt;
        if (!i || !j || *i < 1 || *i > rows || *j < 1 || *j > cols ||
            (header.form == Symmetry::Skew && *i == *j))
            return LineRefusal(msg::kMarketEntry, lines.number());
        std::int64_t r = *i - 1;
        std::int64_t c = *j - 1;
        if (!header.pattern && !IsNumericText(tokens[2], point))
            return ValueRefusal(r, c, lines.number());
        std::string value = header.pattern ? std::string("1") : InLocale(tokens[2], format);
        // A symmetric or skew matrix is kept by its lower triangle until all entries are read.
        const bool mirrored = header.form != Symmetry::General && r < c;
        if (mirrored) {
            std::swap(r, c);
            if (header.form == Symmetry::Skew)
                value = Negated(value);
        }
        const auto at = static_cast<std::size_t>(r * cols + c);
        const Listed side = mirrored ? Listed::Mirror : Listed::Here;
        std::string& text = block.texts[at];
        if (listed[at] == Listed::No) {
            text = std::move(value);
            listed[at] = side;
        } else if (listed[at] == side) {
            // A pattern entry listed twice is still the one entry.
            if (header.pattern)
                continue;
            const double sum = NumberFromCellText(text, format) + NumberFromCellText(value, format);
            if (!std::isfinite(sum))
                return LineRefusal(msg::kMarketEntry, lines.number());
            text = CellTextFromNumber(sum, format);
        } else if (NumberFromCellText(text, format) != NumberFromCellText(value, format)) {
            return LineRefusal(msg::kMarketEntry, lines.number());
        }
    }
    if (header.form != Symmetry::General)
        ByTiles(rows, cols, [&](std::int64_t r, std::int64_t c) {
            if (r <= c)
                return;
            const std::string& lower = block.texts[static_cast<std::size_t>(r * cols + c)];
            std::string& upper = block.texts[static_cast<std::size_t>(c * cols + r)];
            const bool unlisted = listed[static_cast<std::size_t>(r * cols + c)] == Listed::No;
            upper = header.form == Symmetry::Skew && !unlisted ? Negated(lower) : lower;
        });
    return block;
}

// The values of an array file, column by column; a symmetric array lists its lower triangle.
std::variant<CellBlock, BlockRefusal> ReadArray(LineReader& lines, const MarketHeader& header,
                                                const NumberFormat& format) {
    const std::int64_t rows = header.rows;
    const std::int64_t cols = header.cols;
    CellBlock block{static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols), {}};
    block.texts.assign(static_cast<std::size_t>(rows * cols), std::string());
    const auto cell = [&](std::int64_t r, std::int64_t c) -> std::string& {
        return block.texts[static_cast<std::size_t>(r * cols + c)];
    };
    const bool general = header.form == Symmetry::General;
    // The values in the file's order, moved into place once all are read.
    std::vector<std::string> byColumn;
    if (general)
        byColumn.reserve(static_cast<std::size_t>(header.entries));
    const NumberFormat point{"."};
    std::string_view line;
    std::vector<std::string_view> tokens;
    std::int64_t r = 0;
    std::int64_t c = 0;
    while (lines.nextData(line)) {
        Tokens(line, tokens);
        if (tokens.size() != 1)
            return LineRefusal(msg::kMarketEntry, lines.number());
        if (!IsNumericText(tokens[0], point))
            return ValueRefusal(r, c, lines.number());
        if (general) {
            byColumn.push_back(InLocale(tokens[0], format));
        } else {
            cell(r, c) = InLocale(tokens[0], format);
            cell(c, r) = cell(r, c);
        }
        if (++r == rows) {
            ++c;
            r = general ? 0 : c;
        }
    }
    if (general)
        ByTiles(rows, cols, [&](std::int64_t i, std::int64_t j) {
            cell(i, j) = std::move(byColumn[static_cast<std::size_t>(j * rows + i)]);
        });
    return block;
}

std::variant<CellBlock, BlockRefusal> ReadMarket(std::string_view text,
                                                 const NumberFormat& format) {
    LineReader lines(text);
    std::string_view line;
    std::vector<std::string_view> tokens;
    lines.next(line);
    Tokens(line, tokens);
    if (tokens.size() != 5 || Lower(tokens[0]) != "%%matrixmarket" || Lower(tokens[1]) != "matrix")
        return BlockRefusal{msg::kMarketHeader};
    const std::string layout = Lower(tokens[2]);
    const std::string field = Lower(tokens[3]);
    const std::string symmetry = Lower(tokens[4]);
    MarketHeader header;
    header.coordinate = layout == "coordinate";
    if ((!header.coordinate && layout != "array") ||
        (field != "real" && field != "integer" && field != "pattern" && field != "complex") ||
        (symmetry != "general" && symmetry != "symmetric" && symmetry != "skew-symmetric" &&
         symmetry != "hermitian"))
        return BlockRefusal{msg::kMarketHeader};
    if (field == "complex" || symmetry == "hermitian")
        return BlockRefusal{msg::kMarketComplex};
    header.pattern = field == "pattern";
    header.form = symmetry == "general"     ? Symmetry::General
                  : symmetry == "symmetric" ? Symmetry::Symmetric
                                            : Symmetry::Skew;
    // An array lists every value, so it has no pattern; a pattern has no sign to flip.
    if ((!header.coordinate && (header.pattern || header.form == Symmetry::Skew)) ||
        (header.pattern && header.form == Symmetry::Skew))
        return BlockRefusal{msg::kMarketKind};

    if (!lines.nextData(line))
        return BlockRefusal{msg::kFileNoCells};
    header.sizeLine = lines.number();
    Tokens(line, tokens);
    std::optional<std::int64_t> size[3];
    const std::size_t wanted = header.coordinate ? 3 : 2;
    if (tokens.size() != wanted)
        return LineRefusal(msg::kMarketSize, header.sizeLine);
    for (std::size_t k = 0; k < wanted; ++k)
        if (!(size[k] = WholeCount(tokens[k])))
            return LineRefusal(msg::kMarketSize, header.sizeLine);
    header.rows = *size[0];
    header.cols = *size[1];
    if (header.rows == 0 || header.cols == 0)
        return BlockRefusal{msg::kFileNoCells};
    if (header.rows > kMaxBlockCount || header.cols > kMaxBlockCount)
        return BlockRefusal{msg::kFileTooLarge};
    if (header.form != Symmetry::General && header.rows != header.cols)
        return BlockRefusal{msg::kMarketNotSquare};
    if (header.coordinate && header.rows * header.cols > kMostFilledCells)
        return BlockRefusal{msg::kFileTooManyCells};
    header.entries = header.coordinate                  ? *size[2]
                     : header.form == Symmetry::General ? header.rows * header.cols
                                                        : header.rows * (header.rows + 1) / 2;

    // The entries are counted before anything of the declared size is allocated, so a header
    // that the listed values cannot fill costs nothing.
    std::int64_t found = 0;
    for (LineReader count = lines; count.nextData(line);)
        ++found;
    if (found != header.entries)
        return BlockRefusal{
            msg::FillIn(msg::FillIn(msg::FillIn(msg::kMarketCount, "{found}", found), "{line}",
                                    header.sizeLine),
                        "{count}", header.entries)};
    const std::uint64_t bytes = MarketBytes(header, text.size());
    if (!memory::Fits(bytes))
        return BlockRefusal{msg::kTooLarge};
    try {
        memory::BeforeAllocating(static_cast<std::size_t>(bytes), memory::Use::Cells);
        return header.coordinate ? ReadCoordinate(lines, header, format)
                                 : ReadArray(lines, header, format);
    } catch (const std::bad_alloc&) {
        return BlockRefusal{msg::kTooLarge};
    }
}

bool StartsWithBanner(std::string_view text) {
    constexpr std::string_view banner = "%%matrixmarket";
    return text.size() >= banner.size() && Lower(text.substr(0, banner.size())) == banner;
}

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
    std::string decoded, rows;
    const std::optional<std::string_view> text = TextOfBytes(contents, decoded);
    if (!text)
        return BlockRefusal{msg::FillIn(msg::kFileNotText, "{file}", fileName)};
    contents = ConsoleRows(*text, format, rows);
    if (contents.substr(0, 3) == "\xEF\xBB\xBF")
        contents.remove_prefix(3);
    auto read = StartsWithBanner(contents) || Lower(Extension(fileName)) == "mtx"
                    ? ReadMarket(contents, format)
                    : ReadDelimited(contents, Lower(Extension(fileName)), format);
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
            size += text.size() + 1;
        }
    std::string out;
    out.reserve(size);
    const std::string_view separator = format.decimalSeparator;
    const char decimal = kind == FileKind::CsvSemicolon ? ',' : '.';
    const bool same = separator.size() == 1 && separator[0] == decimal;
    // One column of decimal commas and no semicolon would read as two columns split at the
    // comma, so those cells are quoted there, as spreadsheets quote a cell holding a separator.
    const bool quote = kind == FileKind::CsvSemicolon && block.cols == 1;
    const auto append = [&](const std::string& cell) {
        const std::string_view text = TrimBlanks(cell);
        const std::size_t at = same && !quote ? std::string_view::npos : text.find(separator);
        if (at == std::string_view::npos) {
            out.append(text);
            return;
        }
        if (quote)
            out.push_back('"');
        out.append(text.substr(0, at));
        out.push_back(decimal);
        out.append(text.substr(at + separator.size()));
        if (quote)
            out.push_back('"');
    };
    if (kind == FileKind::MatrixMarket) {
        out.append("%%MatrixMarket matrix array real general\n");
        out.append(std::to_string(block.rows) + " " + std::to_string(block.cols) + "\n");
        // The cells in column order first, so that the writing reads them in sequence.
        std::vector<const std::string*> byColumn(block.texts.size());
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
    const char apart = kind == FileKind::Csv ? ',' : kind == FileKind::CsvSemicolon ? ';' : '\t';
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

std::string SaveName(std::string_view fileName) {
    return KindOfName(fileName) ? std::string(fileName) : std::string(fileName) + ".csv";
}

FileKind SaveKind(std::string_view fileName, FileKind chosen) {
    const auto named = KindOfName(fileName);
    if (!named || *named == chosen || (*named == FileKind::Csv && chosen == FileKind::CsvSemicolon))
        return chosen;
    return *named;
}

BlockRefusal EmptyCellRefusal(std::int32_t row, std::int32_t col) {
    return CellRefusal(msg::kSaveEmptyCell, row, col);
}
