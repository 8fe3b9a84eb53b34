#include "evaluate/kernels/Multiply.h"
#include "evaluate/Messages.h"
#include "evaluate/cEvaluate.h"

void cEvaluate::MultiplyMatrix() {
    const auto operands = ReadAThenB();
    if (!operands)
        return;
    const auto& [a, b] = *operands;
    if (a.cols() != b.rows()) {
        ShowError(msg::kColumnsMatchRows);
        return;
    }
    // A product or partial sum that overflows stays infinite or becomes NaN in every later
    // step, so the finite check of the written values also catches an overflow on the way.
    WriteResult(kernel::Multiply(a, b));
}
