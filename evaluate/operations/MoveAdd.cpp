/*
 * Adds A and B into R, or moves the contents of R into A. Both read whole matrices first and write
 * last through ComputeAndWrite, so a refusal or a stop on the way leaves the target grid as it
 * was.
 */
#include "evaluate/Messages.h"
#include "evaluate/kernels/Sums.h"
#include "evaluate/operations/cEvaluate.h"

void cEvaluate::AddMatrix() {
    RunRefusingTooLarge([this] {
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
        if (!ResultFitsOrRefuse(a.rows(), a.cols()))
            return;
        // Two finite cells can still add up to infinity, as 1e308 + 1e308 does; the finite check
        // refuses such a sum.
        ComputeAndWrite(bench_.GridR(), Check::Finite,
                        [&](const kernel::KeepGoing&, Refusal&) -> std::optional<DoubleMatrix> {
                            return kernel::Add(a, b);
                        });
    });
}

void cEvaluate::MoveMatrix() {
    RunRefusingTooLarge([this] {
        auto m = ReadGridMatrix(bench_.GridR(), ReadForm::Plain, bench_.Messages(), bench_.Format(),
                                ReadProgress());
        if (!m)
            return;
        // Taken now, because the compute step moves m away before the size boxes are set.
        const std::int32_t rows = m->rows();
        const std::int32_t cols = m->cols();
        // The matrix is already read: only A's new cells are still to come.
        if (!ResultFitsOrRefuse(rows, cols) ||
            !ComputeAndWrite(bench_.GridA(), Check::None,
                             [&](const kernel::KeepGoing&, Refusal&) { return std::move(m); }))
            return;
        // Reached only once A is written, so a stopped move leaves the size boxes alone.
        bench_.SetRowsAText(std::to_string(rows));
        bench_.SetColumnsAText(std::to_string(cols));
    });
}
