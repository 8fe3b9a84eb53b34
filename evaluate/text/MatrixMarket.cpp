#include "evaluate/text/MatrixMarket.h"

#include "evaluate/Memory.h"
#include "evaluate/Messages.h"
#include "evaluate/text/CellTexts.h"

#include <charconv>
#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// How a file lists its values: every one, or entries "i j value".
enum class MarketFormat { Array, Coordinate };
// What its values are: a pattern lists places alone, each standing for a 1.
enum class MarketField { Real, Integer, Pattern, Complex };
// What an entry off the diagonal stands for besides itself.
enum class MarketSymmetry { General, Symmetric, SkewSymmetric, Hermitian };

// The first line of a file: "%%MatrixMarket matrix", the format, the field and the symmetry.
struct MarketBanner {
    MarketFormat format;
    MarketField field;
    MarketSymmetry symmetry;
};

// The banner and the size line after it: what a file holds and how many values it lists.
struct MarketHeader {
    MarketBanner banner;
    std::int64_t rows = 0;
    std::int64_t cols = 0;
    // Every value of a general array, the lower triangle of a symmetric one, or the size line's
    // count of a coordinate file.
    std::int64_t entries = 0;
    std::int64_t sizeLine = 0;

    bool coordinate() const { return banner.format == MarketFormat::Coordinate; }
    bool pattern() const { return banner.field == MarketField::Pattern; }
    bool general() const { return banner.symmetry == MarketSymmetry::General; }
    bool skew() const { return banner.symmetry == MarketSymmetry::SkewSymmetric; }
};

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

std::optional<std::int64_t> WholeCount(std::string_view token) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size() || value < 0)
        return std::nullopt;
    return value;
}

template <typename Word> struct Named {
    std::string_view name;
    Word word;
};

constexpr Named<MarketFormat> kFormats[] = {{"array", MarketFormat::Array},
                                            {"coordinate", MarketFormat::Coordinate}};
constexpr Named<MarketField> kFields[] = {{"real", MarketField::Real},
                                          {"integer", MarketField::Integer},
                                          {"pattern", MarketField::Pattern},
                                          {"complex", MarketField::Complex}};
constexpr Named<MarketSymmetry> kSymmetries[] = {{"general", MarketSymmetry::General},
                                                 {"symmetric", MarketSymmetry::Symmetric},
                                                 {"skew-symmetric", MarketSymmetry::SkewSymmetric},
                                                 {"hermitian", MarketSymmetry::Hermitian}};

// The word a token names, in any case; nothing for another token.
template <typename Word, std::size_t N>
std::optional<Word> WordOf(std::string_view token, const Named<Word> (&names)[N]) {
    const std::string lower = Lower(token);
    for (const Named<Word>& named : names)
        if (lower == named.name)
            return named.word;
    return std::nullopt;
}

// The banner of a first line; nothing for another line.
std::optional<MarketBanner> ReadBanner(std::string_view line) {
    std::vector<std::string_view> tokens;
    SplitAtBlanks(line, tokens);
    if (tokens.size() != 5 || Lower(tokens[0]) != "%%matrixmarket" || Lower(tokens[1]) != "matrix")
        return std::nullopt;
    const auto format = WordOf(tokens[2], kFormats);
    const auto field = WordOf(tokens[3], kFields);
    const auto symmetry = WordOf(tokens[4], kSymmetries);
    if (!format || !field || !symmetry)
        return std::nullopt;
    return MarketBanner{*format, *field, *symmetry};
}

// Why a banner declares what cannot be read; nullptr for one that can.
const char* BannerRefusal(const MarketBanner& banner) {
    if (banner.field == MarketField::Complex || banner.symmetry == MarketSymmetry::Hermitian)
        return msg::kMarketComplex;
    // An array lists every value, so it has no pattern; a pattern has no sign to flip.
    const bool pattern = banner.field == MarketField::Pattern;
    const bool skew = banner.symmetry == MarketSymmetry::SkewSymmetric;
    if ((banner.format == MarketFormat::Array && (pattern || skew)) || (pattern && skew))
        return msg::kMarketKind;
    return nullptr;
}

// The banner, the size line and what they imply, read from the start of a file; the lines are
// left after the size line.
std::variant<MarketHeader, BlockRefusal> ReadHeader(LineReader& lines) {
    std::string_view line;
    lines.next(line);
    const std::optional<MarketBanner> banner = ReadBanner(line);
    if (!banner)
        return BlockRefusal{msg::kMarketHeader};
    if (const char* refusal = BannerRefusal(*banner))
        return BlockRefusal{refusal};
    MarketHeader header{*banner};

    if (!lines.nextData(line))
        return BlockRefusal{msg::kFileNoCells};
    header.sizeLine = lines.number();
    std::vector<std::string_view> tokens;
    SplitAtBlanks(line, tokens);
    std::optional<std::int64_t> size[3];
    const std::size_t wanted = header.coordinate() ? 3 : 2;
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
    if (!header.general() && header.rows != header.cols)
        return BlockRefusal{msg::kMarketNotSquare};
    if (header.coordinate() && header.rows * header.cols > kMostFilledCells)
        return BlockRefusal{msg::kFileTooManyCells};
    header.entries = header.coordinate() ? *size[2]
                     : header.general()  ? header.rows * header.cols
                                         : header.rows * (header.rows + 1) / 2;
    return header;
}

std::string Negated(std::string_view value) {
    if (value.front() == '-')
        return std::string(value.substr(1));
    if (value.front() == '+')
        return "-" + std::string(value.substr(1));
    return "-" + std::string(value);
}

// How a coordinate cell got its value: not at all, by an entry at its place, or by the entry of
// its mirror across the diagonal.
enum class Listed : std::uint8_t { No, Here, Mirror };

// The refusal of a value that is no number, by its cell and its line in the file.
BlockRefusal ValueRefusal(std::int64_t row, std::int64_t col, std::int64_t line) {
    return LineRefusal(CellRefusal(msg::kFileNotNumberAtLine, row, col).message, line);
}

// The most bytes the matrix of a file of textSize bytes takes while it is read: a text per cell,
// the values in the file's order for a general array, a mark per cell for a coordinate matrix,
// and the texts too long to sit in their strings, which the file's own bytes bound.
std::uint64_t MarketBytes(const MarketHeader& header, std::size_t textSize) {
    const auto cells = static_cast<std::uint64_t>(header.rows * header.cols);
    std::uint64_t bytes = cells * sizeof(std::string) + 2 * std::uint64_t{textSize};
    if (header.coordinate())
        bytes += cells * sizeof(Listed);
    else if (header.general())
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
    const bool pattern = header.pattern();
    const bool skew = header.skew();
    const std::size_t perLine = pattern ? 2 : 3;
    std::string_view line;
    std::vector<std::string_view> tokens;
    while (lines.nextData(line)) {
        SplitAtBlanks(line, tokens);
        const auto i = tokens.size() == perLine ? WholeCount(tokens[0]) : std::nullopt;
        const auto j = tokens.size() == perLine ? WholeCount(tokens[1]) : std::nullopt;
        if (!i || !j || *i < 1 || *i > rows || *j < 1 || *j > cols || (skew && *i == *j))
            return LineRefusal(msg::kMarketEntry, lines.number());
        std::int64_t r = *i - 1;
        std::int64_t c = *j - 1;
        if (!pattern && !IsNumericText(tokens[2], point))
            return ValueRefusal(r, c, lines.number());
        std::string value = pattern ? std::string("1") : InLocale(tokens[2], format);
        // A symmetric or skew matrix is kept by its lower triangle until all entries are read.
        const bool mirrored = !header.general() && r < c;
        if (mirrored) {
            std::swap(r, c);
            if (skew)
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
            if (pattern)
                continue;
            const double sum = NumberFromCellText(text, format) + NumberFromCellText(value, format);
            if (!std::isfinite(sum))
                return LineRefusal(msg::kMarketEntry, lines.number());
            text = CellTextFromNumber(sum, format);
        } else if (NumberFromCellText(text, format) != NumberFromCellText(value, format)) {
            return LineRefusal(msg::kMarketEntry, lines.number());
        }
    }
    if (!header.general())
        ByTiles(rows, cols, [&](std::int64_t r, std::int64_t c) {
            if (r <= c)
                return;
            const std::string& lower = block.texts[static_cast<std::size_t>(r * cols + c)];
            std::string& upper = block.texts[static_cast<std::size_t>(c * cols + r)];
            const bool unlisted = listed[static_cast<std::size_t>(r * cols + c)] == Listed::No;
            upper = skew && !unlisted ? Negated(lower) : lower;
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
    const bool general = header.general();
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
        SplitAtBlanks(line, tokens);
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

} // namespace

bool StartsWithMarketBanner(std::string_view text) {
    constexpr std::string_view banner = "%%matrixmarket";
    return text.size() >= banner.size() && Lower(text.substr(0, banner.size())) == banner;
}

std::variant<CellBlock, BlockRefusal> ReadMatrixMarket(std::string_view text,
                                                       const NumberFormat& format) {
    LineReader lines(text);
    auto read = ReadHeader(lines);
    if (auto* refusal = std::get_if<BlockRefusal>(&read))
        return std::move(*refusal);
    const MarketHeader& header = std::get<MarketHeader>(read);

    // The entries are counted before anything of the declared size is allocated, so a header
    // that the listed values cannot fill costs nothing.
    std::int64_t found = 0;
    std::string_view line;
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
        return header.coordinate() ? ReadCoordinate(lines, header, format)
                                   : ReadArray(lines, header, format);
    } catch (const std::bad_alloc&) {
        return BlockRefusal{msg::kTooLarge};
    }
}
