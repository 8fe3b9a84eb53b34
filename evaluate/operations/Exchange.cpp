#include "evaluate/Messages.h"
#include "evaluate/kernels/Rearrange.h"
#include "evaluate/operations/cEvaluate.h"

#include <optional>
#include <string>

namespace {

// The zero-based index that a number box names on an axis of `count` rows or columns, counted
// from 1 by the user; nothing when the text is no number, or the number is not above 0, is
// above count, or lies below 0.5 and so rounds to no row or column.
std::optional<std::int32_t> IndexFromText(const std::string& text, std::int32_t count,
                                          const NumberFormat& format) {
    const std::optional<double> number = ParseNumericText(text, format);
    if (!number || !(*number > 0.0) || *number > static_cast<double>(count))
        return std::nullopt;
    const double index = RoundHalfEven(*number - 1.0);
    if (index < 0.0)
        return std::nullopt;
    return static_cast<std::int32_t>(index);
}

} // namespace

void cEvaluate::ExchangeRows() {
    ExchangeInA(ChooserBox::ExchangeRows1, ChooserBox::ExchangeRows2, true);
}

void cEvaluate::ExchangeColumns() {
    ExchangeInA(ChooserBox::ExchangeColumns1, ChooserBox::ExchangeColumns2, false);
}

void cEvaluate::ExchangeInA(ChooserBox first, ChooserBox second, bool rows) {
    RunRefusingTooLarge([&] {
        auto a = ReadChecked(bench_.GridA());
        if (!a)
            return;
        const NumberFormat format = bench_.Format();
        const std::int32_t count = rows ? a->rows() : a->cols();
        const auto i1 = IndexFromText(bench_.ChooserText(first), count, format);
        if (!i1) {
            ShowError(msg::kExchangeNumber);
            return;
        }
        const auto i2 = IndexFromText(bench_.ChooserText(second), count, format);
        if (!i2) {
            ShowError(msg::kExchangeNumber);
            return;
        }
        if (!ResultFitsOrRefuse(a->rows(), a->cols()))
            return;
        ComputeAndWrite(bench_.GridR(), Check::Finite,
                        [&](const kernel::KeepGoing&, Refusal&) -> std::optional<DoubleMatrix> {
                            if (rows)
                                kernel::ExchangeRows(*a, *i1, *i2);
                            else
                                kernel::ExchangeColumns(*a, *i1, *i2);
                            return std::move(a);
                        });
    });
}
