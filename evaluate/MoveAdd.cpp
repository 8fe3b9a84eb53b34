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
    a.SetRows(m->rows());
    a.SetCols(m->cols());
    bench_.SetRowsAText(std::to_string(m->rows()));
    bench_.SetColumnsAText(std::to_string(m->cols()));
    FormatGrid(a, m->cols(), m->rows());
    const NumberFormat format = bench_.Format();
    for (std::int32_t i = 0; i < m->rows(); ++i)
        for (std::int32_t j = 0; j < m->cols(); ++j)
            a.SetTextMatrix(i, j, CellTextFromNumber((*m)(i, j), format));
}
