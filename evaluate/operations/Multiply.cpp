#include "evaluate/kernels/Multiply.h"
#include "evaluate/Messages.h"
#include "evaluate/operations/cEvaluate.h"

void cEvaluate::MultiplyMatrix() {
    RunRefusingTooLarge([this] {
        const auto operands = ReadAThenB();
        if (!operands)
            return;
        // Named references, not a structured binding: Clang before 16 cannot capture bindings.
        const DoubleMatrix& a = operands->first;
        const DoubleMatrix& b = operands->second;
        if (a.cols() != b.rows()) {
            ShowError(msg::kColumnsMatchRows);
            return;
        }
        // The kernel packs B once beside the result.
        const auto packed = static_cast<std::uint64_t>(b.rows()) * b.cols() * sizeof(double);
        if (!ResultFitsOrRefuse(a.rows(), b.cols(), packed))
            return;
        // A product or partial sum that overflows stays infinite or becomes NaN in every later
        // step, so the finite check of the written values also catches an overflow on the way.
        ComputeAndWrite(
            bench_.GridR(), Check::Finite,
            [&](const kernel::KeepGoing& keepGoing, Refusal&) -> std::optional<DoubleMatrix> {
                return kernel::Multiply(a, b, kernel::MultiplyOptions{}, keepGoing);
            });
    });
}
