/*
 * Swaps two rows or two columns of the matrix in grid A and sends the result to the result grid.
 * Both commands run the same steps: read the matrix, turn two box texts into indices within its
 * size, check that it fits, then swap inside Produce. A step that fails ends the command before
 * Produce is reached.
 */
#include "evaluate/Messages.h"
#include "evaluate/cEvaluate.h"
#include "evaluate/kernels/Layout.h"

#include <optional>
#include <string>

namespace {

// The zero-based index that a number box names on an axis of `count` rows or columns, counted
// from 1 by the user; nothing when the text is no number, or the number is not above 0, is
// above count, or lies below 0.5 and so rounds to no row or column.
std::optional<std::int32_t> IndexFromText(const std::string& text, std::int32_t count,
                                          const NumberFormat& format) {
    const std::optional<double> number = ParseNumericText(text, format);
    // Written as a negated comparison so that NaN is refused too.
    if (!number || !(*number > 0.0) || *number > static_cast<double>(count))
        return std::nullopt;
    // Halves go to the even index: 1.5 gives 0.5 and index 0, while 2.5 gives 1.5 and index 2. As
    // the number is at most count, the index stays at most count - 1.
    const double index = RoundHalfEven(*number - 1.0);
    if (index < 0.0)
        return std::nullopt;
    return static_cast<std::int32_t>(index);
}

} // namespace

void cEvaluate::ExchangeRows() {
    Guarded([&] {
        auto a = ReadChecked(bench_.GridA());
        if (!a)
            return;
        // Fetched once, so both boxes are read with the same decimal separator.
        const NumberFormat format = bench_.Format();
        const auto r1 =
            IndexFromText(bench_.ChooserText(ChooserBox::ExchangeRows1), a->rows(), format);
        if (!r1) {
            ShowError(msg::kExchangeNumber);
            return;
        }
        const auto r2 =
            IndexFromText(bench_.ChooserText(ChooserBox::ExchangeRows2), a->rows(), format);
        if (!r2) {
            ShowError(msg::kExchangeNumber);
            return;
        }
        if (!Fits(a->rows(), a->cols()))
            return;
        Produce(bench_.GridR(), Check::Finite,
                [&](const kernel::KeepGoing&, Refusal&) -> std::optional<DoubleMatrix> {
                    kernel::ExchangeRows(*a, *r1, *r2);
                    // The swap worked on the matrix in place; the captured name needs the explicit
                    // move, or the whole matrix would be copied.
                    return std::move(a);
                });
    });
}

void cEvaluate::ExchangeColumns() {
    Guarded([&] {
        auto a = ReadChecked(bench_.GridA());
        if (!a)
            return;
        const NumberFormat format = bench_.Format();
        // The limit here is the column count: in a 2 x 5 matrix, 5 is a valid column but not a
        // valid row.
        const auto c1 =
            IndexFromText(bench_.ChooserText(ChooserBox::ExchangeColumns1), a->cols(), format);
        if (!c1) {
            ShowError(msg::kExchangeNumber);
            return;
        }
        const auto c2 =
            IndexFromText(bench_.ChooserText(ChooserBox::ExchangeColumns2), a->cols(), format);
        if (!c2) {
            ShowError(msg::kExchangeNumber);
            return;
        }
        if (!Fits(a->rows(), a->cols()))
            return;
        Produce(bench_.GridR(), Check::Finite,
                [&](const kernel::KeepGoing&, Refusal&) -> std::optional<DoubleMatrix> {
                    kernel::ExchangeColumns(*a, *c1, *c2);
                    return std::move(a);
                });
    });
}
