#include "evaluate/exact/Cost.h"
#include "evaluate/exact/DecimalData.h"
#include "evaluate/exact/Exact.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace exact {

DecimalMatrix::DecimalMatrix() : data_(std::make_unique<Data>(0)) {}
DecimalMatrix::DecimalMatrix(std::unique_ptr<Data> data) : data_(std::move(data)) {}
DecimalMatrix::~DecimalMatrix() = default;
DecimalMatrix::DecimalMatrix(DecimalMatrix&&) noexcept = default;
DecimalMatrix& DecimalMatrix::operator=(DecimalMatrix&&) noexcept = default;

std::int32_t DecimalMatrix::size() const {
    return data_->size;
}
std::int64_t DecimalMatrix::entryBits() const {
    return data_->entryBits;
}
std::int64_t DecimalMatrix::hadamardBits() const {
    return data_->hadamardBits;
}

namespace {

// The most decimal digits an entry of B may have once its row is scaled.
constexpr std::int64_t kMostDigits = 20000;
// Exponents are held up to this size: far beyond it every nonzero result is out of range anyway,
// and the sums over a grid's rows stay far inside 64 bits.
constexpr std::int64_t kExponentCap = 10'000'000'000'000;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number text as digits x 10^exponent, the digits without leading or trailing zeros (in the
// text's two runs, either side of the separator).
struct Decimal {
    bool negative = false;
    std::string_view intDigits;
    std::string_view fracDigits;
    std::int64_t exponent = 0;
    std::int64_t digits = 0; // 0 for a zero

    bool zero() const { return digits == 0; }
};

// Splits a text IsNumericText accepted; false for any other.
bool SplitDecimal(std::string_view text, std::string_view sep, Decimal& out) {
    text = TrimBlanks(text);
    Decimal d;
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        d.negative = text[i] == '-';
        ++i;
    }
    std::size_t start = i;
    while (i < n && IsDigit(text[i]))
        ++i;
    d.intDigits = text.substr(start, i - start);
    if (text.substr(i, sep.size()) == sep) {
        i += sep.size();
        start = i;
        while (i < n && IsDigit(text[i]))
            ++i;
        d.fracDigits = text.substr(start, i - start);
    }
    if (d.intDigits.empty() && d.fracDigits.empty())
        return false;
    std::int64_t exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        if (i == n)
            return false;
        for (; i < n && IsDigit(text[i]); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentCap);
        if (negative)
            exponent = -exponent;
    }
    if (i != n)
        return false;

    exponent -= static_cast<std::int64_t>(d.fracDigits.size());
    // Leading zeros, through both runs, then trailing zeros, from the end of both.
    while (!d.intDigits.empty() && d.intDigits.front() == '0')
        d.intDigits.remove_prefix(1);
    if (d.intDigits.empty())
        while (!d.fracDigits.empty() && d.fracDigits.front() == '0')
            d.fracDigits.remove_prefix(1);
    while (!d.fracDigits.empty() && d.fracDigits.back() == '0') {
        d.fracDigits.remove_suffix(1);
        ++exponent;
    }
    if (d.fracDigits.empty())
        while (!d.intDigits.empty() && d.intDigits.back() == '0') {
            d.intDigits.remove_suffix(1);
            ++exponent;
        }
    d.digits = static_cast<std::int64_t>(d.intDigits.size() + d.fracDigits.size());
    d.exponent = d.digits == 0 ? 0 : exponent;
    out = d;
    return true;
}

// What the first reading of a row finds: its exponent and the size of its largest entry.
struct RowShape {
    std::int64_t exponent = 0;
    std::int64_t mostDigits = 0;
    bool anyNonzero = false;
};

// Sets x to digits x 10^shift.
void SetEntry(fmpz* x, const Decimal& d, std::int64_t shift, std::string& scratch) {
    if (d.digits + shift <= 19) {
        std::uint64_t value = 0;
        for (std::string_view run : {d.intDigits, d.fracDigits})
            for (char c : run)
                value = value * 10 + static_cast<std::uint64_t>(c - '0');
        for (std::int64_t k = 0; k < shift; ++k)
            value *= 10;
        fmpz_set_ui(x, value);
    } else {
        scratch.assign(d.intDigits);
        scratch.append(d.fracDigits);
        fmpz_set_str(x, scratch.c_str(), 10);
        if (shift > 0) {
            Integer power;
            fmpz_set_ui(power.get(), 10);
            fmpz_pow_ui(power.get(), power.get(), static_cast<ulong>(shift));
            fmpz_mul(x, x, power.get());
        }
    }
    if (d.negative)
        fmpz_neg(x, x);
}

// A matrix whose cheapest operation is predicted beyond this is refused before it is built: far
// beyond the budget, so that the benchmarks can still measure past the budget's edges.
constexpr double kRefusedSeconds = 10 * kBudgetSeconds;

// The least cost of the three operations.
double CheapestSeconds(std::int64_t n, std::int64_t entryBits, std::int64_t hadamardBits) {
    return std::min({ModelSeconds(Operation::Determinant, n, entryBits, hadamardBits),
                     ModelSeconds(Operation::Inverse, n, entryBits, hadamardBits),
                     ModelSeconds(Operation::Adjoint, n, entryBits, hadamardBits)});
}

} // namespace

std::optional<DecimalMatrix> ReadDecimals(const CellGrid& grid, const NumberFormat& format) {
    const std::int32_t n = grid.Rows();
    if (n != grid.Cols() || n <= 0)
        return std::nullopt;
    if (CheapestSeconds(n, 0, 0) > kRefusedSeconds)
        return std::nullopt;
    const std::string_view sep = format.decimalSeparator.empty()
                                     ? std::string_view(".")
                                     : std::string_view(format.decimalSeparator);

    // First reading: every text a number, each row's exponent and span, with no integer made.
    std::vector<RowShape> shapes(static_cast<std::size_t>(n));
    std::int64_t leastEntryBits = 0;
    std::int64_t leastHadamardBits = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        RowShape& shape = shapes[static_cast<std::size_t>(i)];
        std::int64_t top = std::numeric_limits<std::int64_t>::min();
        const bool read = grid.VisitRowTexts(i, 0, n, [&](std::int32_t, std::string_view text) {
            double value = 0.0;
            Decimal d;
            if (!ParseNumericTextInto(text, format, value) || !SplitDecimal(text, sep, d))
                return false;
            // A text just beyond the largest double, as the calculator writes that double, reads
            // as the largest double: its exact value would not, so the doubles decide.
            if (std::fabs(value) == std::numeric_limits<double>::max())
                return false;
            if (d.zero())
                return true;
            if (!shape.anyNonzero || d.exponent < shape.exponent)
                shape.exponent = d.exponent;
            shape.anyNonzero = true;
            top = std::max(top, d.exponent + d.digits);
            return true;
        });
        if (!read)
            return std::nullopt;
        if (!shape.anyNonzero)
            continue;
        shape.mostDigits = top - shape.exponent;
        if (shape.mostDigits > kMostDigits)
            return std::nullopt;
        // A number of d digits is at least 10^(d - 1).
        const auto leastBits = static_cast<std::int64_t>(std::floor(
                                   static_cast<double>(shape.mostDigits - 1) * 3.3219280948873)) +
                               1;
        leastEntryBits = std::max(leastEntryBits, leastBits);
        leastHadamardBits += leastBits - 1;
    }
    if (CheapestSeconds(n, leastEntryBits, leastHadamardBits) > kRefusedSeconds)
        return std::nullopt;

    auto data = std::make_unique<DecimalMatrix::Data>(n);
    std::string scratch;
    double hadamard = 0.0;
    for (std::int32_t i = 0; i < n; ++i) {
        const RowShape& shape = shapes[static_cast<std::size_t>(i)];
        data->rowExponents[static_cast<std::size_t>(i)] = shape.exponent;
        data->exponentSum += shape.exponent;
        if (!shape.anyNonzero)
            continue;
        std::int64_t rowBits = 0;
        grid.VisitRowTexts(i, 0, n, [&](std::int32_t j, std::string_view text) {
            Decimal d;
            SplitDecimal(text, sep, d);
            if (!d.zero()) {
                fmpz* x = data->b.at(i, j);
                SetEntry(x, d, d.exponent - shape.exponent, scratch);
                rowBits = std::max(rowBits, static_cast<std::int64_t>(fmpz_bits(x)));
            }
            return true;
        });
        // |x| < 2^bits, so the row's squared norm is below the sum of 4^bits over its entries,
        // taken relative to its largest.
        double relative = 0.0;
        for (std::int32_t j = 0; j < n; ++j) {
            const fmpz* x = data->b.at(i, j);
            if (!fmpz_is_zero(x))
                relative += std::ldexp(
                    1.0, static_cast<int>(2 * (static_cast<std::int64_t>(fmpz_bits(x)) - rowBits)));
        }
        hadamard += static_cast<double>(rowBits) + 0.5 * std::log2(relative);
        data->entryBits = std::max(data->entryBits, rowBits);
    }
    // One bit more covers the rounding of the sum.
    data->hadamardBits = static_cast<std::int64_t>(std::ceil(hadamard)) + 1;
    return DecimalMatrix(std::move(data));
}

} // namespace exact
