#include "evaluate/Messages.h"
#include "evaluate/kernels/Elementwise.h"
#include "evaluate/operations/cEvaluate.h"

void cEvaluate::AddMatrix() {
    Guarded([this] {
        const auto operands = ReadAThenB();
        if (!operands)
            return;
        // Named references, not a structured binding: Clang before 16 cannot capture bindings.
        const DoubleMatrix& a = operands->first;
        const DoubleMatrix& b = operands->second;
        if (a.rows() != b.rows() || a.cols() != b.cols()) {
            ShowError(msg::kSizesMatch);
            return;
        }
        if (!Fits(a.rows(), a.cols()))
            return;
        Produce(bench_.GridR(), Check::Finite,
                [&](const kernel::KeepGoing&, Refusal&) -> std::optional<DoubleMatrix> {
                    return kernel::Add(a, b);
                });
    });
}

void cEvaluate::MoveMatrix() {
    Guarded([this] {
        auto m = ReadGridMatrix(bench_.GridR(), ReadForm::Plain, bench_.Messages(), bench_.Format(),
                                ReadingGoes());
        if (!m)
            return;
        const std::int32_t rows = m->rows();
        const std::int32_t cols = m->cols();
        // The matrix is already read: only A's new cells are still to come.
        if (!Fits(rows, cols) ||
            !Produce(bench_.GridA(), Check::None,
                     [&](const kernel::KeepGoing&, Refusal&) { return std::move(m); }))
            return;
        bench_.SetRowsAText(std::to_string(rows));
        bench_.SetColumnsAText(std::to_string(cols));
    });
}
