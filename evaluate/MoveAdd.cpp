/*
 * Adds A and B into R, or copies R back into A. A failed read or a size mismatch returns before
 * any grid is written.
 */
#include "evaluate/Messages.h"
#include "evaluate/cEvaluate.h"
#include "evaluate/kernels/Elementwise.h"

void cEvaluate::AddMatrix() {
    const auto operands = ReadAThenB();
    if (!operands)
        return;
    const auto& [a, b] = *operands;
    if (a.rows() != b.rows() || a.cols() != b.cols()) {
        ShowError(msg::kSizesMatch);
        return;
    }
    WriteResult(kernel::Add(a, b));
}

void cEvaluate::MoveMatrix() {
    const auto m =
        ReadGridMatrix(bench_.GridR(), ReadForm::Plain, bench_.Messages(), bench_.Format());
    if (!m)
        return;
    CellGrid& a = bench_.GridA();
    // The new contents are complete before the swap, so A and its size boxes change together.
    auto contents = FormatMatrix(a.NewContents(m->rows(), m->cols()), *m, bench_.Format());
    bench_.ReplaceContents(a, *contents);
    bench_.SetRowsAText(std::to_string(m->rows()));
    bench_.SetColumnsAText(std::to_string(m->cols()));
}
