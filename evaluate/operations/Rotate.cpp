#include "evaluate/Messages.h"
#include "evaluate/kernels/Rearrange.h"
#include "evaluate/operations/cEvaluate.h"

#include <optional>
#include <string>

namespace {

// The largest repeat count a rotation takes.
constexpr double kMaxTimes = 32766.0;

struct Times {
    std::int32_t count = 0;
    const char* refusal = nullptr; // the message when the text gives no count
};

// The number of one-place steps that a count box asks for, or the message that refuses it.
Times TimesFromText(const std::string& text, const NumberFormat& format) {
    const std::optional<double> value = ParseNumericText(text, format);
    if (!value)
        return {0, msg::kTimesNumeric};
    // The sign is tested on the number as typed, so -0.4 is refused although it rounds to 0.
    if (*value < 0.0)
        return {0, msg::kTimesNotNegative};
    const double rounded = RoundHalfEven(*value);
    if (rounded > kMaxTimes)
        return {0, msg::kTimesAtMost32766};
    return {static_cast<std::int32_t>(rounded), nullptr};
}

} // namespace

void cEvaluate::RotateRightMatrix() {
    RotateA(ChooserBox::RotateRight, kernel::RotateColumnsRight);
}

void cEvaluate::RotateBottomMatrix() {
    RotateA(ChooserBox::RotateBottom, kernel::RotateRowsDown);
}

void cEvaluate::RotateA(ChooserBox box, void (*rotate)(DoubleMatrix& m, std::int32_t times)) {
    RunRefusingTooLarge([&] {
        auto a = ReadChecked(bench_.GridA());
        if (!a)
            return;
        const Times times = TimesFromText(bench_.ChooserText(box), bench_.Format());
        if (times.refusal) {
            ShowError(times.refusal);
            return;
        }
        if (!ResultFitsOrRefuse(a->rows(), a->cols()))
            return;
        ComputeAndWrite(bench_.GridR(), Check::Finite,
                        [&](const kernel::KeepGoing&, Refusal&) -> std::optional<DoubleMatrix> {
                            rotate(*a, times.count);
                            return std::move(a);
                        });
    });
}

void cEvaluate::RotateRightOnce(DoubleMatrix& m, std::int16_t rows, std::int16_t columns) {
    kernel::RotateColumnsRightOnce(m, rows, columns);
}

void cEvaluate::RotateBottomOnce(DoubleMatrix& m, std::int16_t rows, std::int16_t columns) {
    kernel::RotateRowsDownOnce(m, rows, columns);
}
